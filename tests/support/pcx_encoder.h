// PCX pictures of 256 colours as image tools write them, for the tests and the benchmark of the readers
// that take one. Written here on its own rather than beside the library's loader, since it is the fixture
// that checks that loader: each line encoded by itself, runs of at most 63, a lone pixel of 0xC0 or above
// written as a run of one; after the lines the marker 0x0C and the palette, 8 bits a component.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/vga_mode.h"

namespace testing_pcx {

using Colour = std::array<uint8_t, 3>;  // red, green, blue

// The file of a picture of `height` lines of `width` palette indices, row by row, in the 256 colours of
// `palette`.
inline std::string encode(std::span<const uint8_t> pixels, std::span<const Colour> palette,
                          int width = pc::kScreenWidth, int height = pc::kScreenHeight) {
  std::string file(128, '\0');
  const auto put16 = [&](size_t at, int value) {
    file[at] = static_cast<char>(value & 0xFF);
    file[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  };
  file[0] = 0x0A, file[1] = 5, file[2] = 1, file[3] = 8;  // PCX, version 5, run-length, 8 bits a pixel
  put16(8, width - 1), put16(10, height - 1);               // the last column and row
  put16(12, 300), put16(14, 300);                           // dots an inch
  file[65] = 1;                                             // one plane
  put16(66, width), put16(68, 1);                           // bytes a line; a colour palette
  for (int y = 0; y < height; ++y) {
    const std::span<const uint8_t> line = pixels.subspan(static_cast<size_t>(y * width), static_cast<size_t>(width));
    for (size_t x = 0; x < line.size();) {
      size_t run = 1;
      while (x + run < line.size() && run < 63 && line[x + run] == line[x]) ++run;
      if (run > 1 || line[x] >= 0xC0) file.push_back(static_cast<char>(0xC0 | run));
      file.push_back(static_cast<char>(line[x]));
      x += run;
    }
  }
  file.push_back(0x0C);
  for (const Colour& c : palette) {
    for (const uint8_t component : c) file.push_back(static_cast<char>(component));
  }
  return file;
}

}  // namespace testing_pcx
