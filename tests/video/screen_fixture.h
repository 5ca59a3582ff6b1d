// Shared by the sprite, block and row tests: a fresh PC in the unchained mode with a patterned screen,
// and whole-plane snapshots to compare a screen against the one expected.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "runtime/program.h"
#include "video/scr.h"

namespace video_test {

using Planes = std::array<pc::Vga::Plane, 4>;

// Every byte of every plane differs from its neighbours, so a store in the wrong place or plane shows.
inline uint8_t pattern_byte(unsigned plane, uint32_t offset) {
  return static_cast<uint8_t>(offset * 7 + (offset >> 8) * 3 + plane * 64 + 1);
}

struct ScreenTest : ::testing::Test {
  lib::Program prog;
  pc::Vga& vga = prog.machine.vga();

  void SetUp() override { reset_screen(); }

  // For tests that run a table of cases on one PC.
  void reset_screen() {
    lib::ScrInit();
    lib::ScrSetDrawPage(0);
    lib::ScrSetClip(0, 0, 319, 199);
    for (unsigned p = 0; p < 4; ++p)
      for (uint32_t i = 0; i < 0x10000; ++i) vga.plane(p)[i] = pattern_byte(p, i);
  }

  Planes snapshot() const {
    Planes planes;
    for (unsigned p = 0; p < 4; ++p) planes[p] = vga.plane(p);
    return planes;
  }

  // The pixel (x, y) of a page: plane x mod 4, 80 bytes a line, x and y taken as unsigned words.
  static uint16_t address_of(uint16_t page_offset, int16_t x, int16_t y) {
    return static_cast<uint16_t>(page_offset + static_cast<uint16_t>(y) * 80u + static_cast<uint16_t>(x) / 4u);
  }
  static uint8_t& pixel(Planes& planes, uint16_t page_offset, int16_t x, int16_t y) {
    return planes[static_cast<uint16_t>(x) & 3u][address_of(page_offset, x, y)];
  }
  uint8_t& pixel(int16_t x, int16_t y) {
    return vga.plane(static_cast<uint16_t>(x) & 3u)[address_of(prog.scr.draw_offset, x, y)];
  }
  // A ColourWord on a pixel: AND with the high byte, then XOR with the low byte.
  static uint8_t coloured(uint8_t old, uint16_t colour) {
    return static_cast<uint8_t>((old & (colour >> 8)) ^ (colour & 0xFF));
  }

  // Reports the first differing bytes rather than 256 KiB of planes.
  void expect_screen(const Planes& expected) const {
    int reported = 0;
    for (unsigned p = 0; p < 4; ++p) {
      for (uint32_t i = 0; i < 0x10000; ++i) {
        if (vga.plane(p)[i] == expected[p][i]) continue;
        ADD_FAILURE() << "plane " << p << " byte " << i << " (line " << (i % 0x4000) / 80 << " of page "
                      << i / 0x4000 << "): " << int{vga.plane(p)[i]} << ", expected " << int{expected[p][i]};
        if (++reported == 8) return;
      }
    }
  }
};

}  // namespace video_test
