// The display kernel: the unchained 320 by 200, 256-colour mode with four pages, page flipping and
// copying, and single pixels through the clip window and the ColourWord rule.
#pragma once
#include <cstdint>

namespace lib {

void ScrInit();
void ScrClear(uint16_t colour);
void ScrSetDrawPage(uint16_t page);
uint16_t ScrGetDrawPage();
void ScrSetShowPage(uint16_t page);
uint16_t ScrGetShowPage();
void ScrFlip();
void ScrCopyPage(uint16_t source, uint16_t destination);
void ScrRestorePage();
void ScrPlot(int16_t x, int16_t y, uint16_t colour);
uint16_t ScrPoint(int16_t x, int16_t y);
void ScrSetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The byte address of pixel (x, y) of the page at page_offset, x taken as unsigned, all mod 65,536.
constexpr uint16_t pixel_address(uint16_t page_offset, int16_t x, int16_t y) {
  return static_cast<uint16_t>(page_offset + static_cast<uint16_t>(y) * 80u + static_cast<uint16_t>(x) / 4u);
}
constexpr uint16_t page_offset(uint16_t page) { return static_cast<uint16_t>(page << 14); }
// A ColourWord applied to a pixel: (old AND high byte) XOR low byte.
constexpr uint8_t apply_colour_word(uint8_t old, uint16_t colour) {
  return static_cast<uint8_t>((old & (colour >> 8)) ^ (colour & 0xFF));
}

constexpr uint16_t kPageBytes = 16000;  // 200 lines of 80 bytes, in each plane

}  // namespace lib
