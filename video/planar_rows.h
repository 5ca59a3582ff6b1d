// Rows of bytes laid across the four planes by stepping the Map Mask: the inner loop that the sprite
// drawer and the block drawer share.
#pragma once
#include <cstdint>

#include "platform/far_buffer.h"
#include "platform/vga_mode.h"

namespace lib {

class Program;

enum class Transparency { kStoreEvery, kSkipTransparent };
enum class SourceDirection { kRightwards, kLeftwards };
// kPerPixel makes every port write and memory access of the byte-by-byte sequence; kBulk gives the same
// memory and final registers with plane stores where it can, and falls back row by row where it cannot.
enum class RowPath { kBulk, kPerPixel };

struct PlanarRows {
  pc::FarBuffer source;  // the first byte read; the offset then wraps inside this segment
  SourceDirection direction = SourceDirection::kRightwards;
  uint16_t source_step = 0;       // added to the source offset after each row
  uint16_t address = 0;           // byte address of the top row's first pixel, in its plane
  uint8_t plane = 0;              // the plane of every row's first pixel, 0 to 3
  uint16_t width = 0;             // pixels per row, at least 1
  uint16_t height = 0;            // rows, at least 1
  uint16_t destination_step = 0;  // added to the address at the end of each row
  Transparency transparency = Transparency::kStoreEvery;
};

// Selects Map Mask, then for each pixel writes the mask (0x11 << plane at a row's start, rotated left
// after each pixel; the bit that leaves the top moves the address on), reads the source byte and stores it
// unless it is transparent. The Map Mask is left holding the last pixel's mask.
void draw_planar_rows(Program& program, const PlanarRows& rows, RowPath path = RowPath::kBulk);

// The destination step that takes the end of a row of `width` pixels starting on `first_plane` to the
// first pixel's byte on the next line: a line less the bytes the row moved the address on.
constexpr uint16_t next_line_step(uint8_t first_plane, uint16_t width) {
  return static_cast<uint16_t>(pc::kLineBytes - (first_plane + width) / 4u);
}

// The Map Mask byte in force for the pixel that lies `pixels` after a row's first, on plane `plane`.
constexpr uint8_t row_mask(uint8_t plane, uint16_t pixels) {
  return static_cast<uint8_t>(0x11u << ((plane + pixels) & 3u));
}

}  // namespace lib
