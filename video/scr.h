// The display kernel: the unchained 320 by 200, 256-colour mode with four pages, page flipping and
// copying, and single pixels through the clip window and the ColourWord rule.
// Page n lies at byte n * 16,384 of every plane; all address arithmetic wraps inside a plane.
#pragma once
#include <cstdint>

#include "runtime/kinds.h"
#include "platform/vga_mode.h"

namespace lib {

// Sets mode 0x13 through the BIOS, unchains it (chain-4, doubleword and word addressing off) and zeroes
// all four planes; page state and clip window stay. Leaves Map Mask 0x0F and page 0 displayed.
void ScrInit();
// Paints the whole draw page with the low byte of `colour` (a ColourByte, not a ColourWord); no clip.
// Leaves Map Mask 0x0F.
void ScrClear(ColourByte colour);
// Makes `page` the page every drawing routine writes to. Writes no register.
void ScrSetDrawPage(PageNumber page);
// Returns the draw page number as set (its low 8 bits).
PageNumber ScrGetDrawPage();
// Waits until the display is outside blanking, then writes CRTC Start Address High for `page`.
// Returns at once; the page is displayed from the next frame on.
void ScrSetShowPage(PageNumber page);
// Returns the show page number as set (its low 8 bits).
PageNumber ScrGetShowPage();
// Swaps draw and show page (each number moves to its partner: 0 and 1, 2 and 3), waits until the display
// is outside blanking and writes Start Address High. The drawn page is displayed from the next frame on.
void ScrFlip();
// Copies page `source` onto page `destination` (16,000 bytes a plane) through the latches; leaves the
// Graphics Mode register as it found it and Map Mask 0x0F.
void ScrCopyPage(PageNumber source, PageNumber destination);
// Copies page 2 onto the draw page, as ScrCopyPage(2, draw page) does.
void ScrRestorePage();
// Applies ColourWord `colour` to pixel (x, y) of the draw page; clipped: outside the clip window nothing
// happens. Leaves Read Map Select and Map Mask on the pixel's plane.
void ScrPlot(int16_t x, int16_t y, ColourWord colour);
// Returns pixel (x, y) of the draw page, 0 to 255; not clipped (off-screen reaches other lines or pages).
// Leaves Read Map Select on the pixel's plane.
uint16_t ScrPoint(int16_t x, int16_t y);
// Sets the clip window to x1..x2 by y1..y2, inclusive and signed, unchecked: x1 > x2 clips everything.
void ScrSetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The byte address of pixel (x, y) of the page at page_offset, x taken as unsigned, all mod 65,536.
constexpr uint16_t pixel_address(uint16_t page_offset, int16_t x, int16_t y) {
  return static_cast<uint16_t>(page_offset + static_cast<uint16_t>(y) * pc::kLineBytes + static_cast<uint16_t>(x) / 4u);
}
constexpr uint16_t page_offset(PageNumber page) { return static_cast<uint16_t>(page << 14); }
// A ColourWord applied to a pixel: (old AND high byte) XOR low byte.
constexpr uint8_t apply_colour_word(uint8_t old, ColourWord colour) {
  return static_cast<uint8_t>((old & (colour >> 8)) ^ (colour & 0xFF));
}

constexpr uint16_t kPageBytes = pc::kScreenHeight * pc::kLineBytes;  // in each plane

}  // namespace lib
