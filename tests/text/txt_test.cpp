// The text renderer on a modelled PC: cells and advances of the string walk, the ColourWord rule
// per component, clipping per pixel, and the registers the last plotted pixel leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "runtime/program.h"
#include "runtime/vga_ports.h"
#include "text/txt.h"
#include "text/txt_paths.h"
#include "video/scr.h"

namespace {

using lib::kFontStore;

class TxtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib::ScrInit();
    lib::ScrSetDrawPage(1);  // not page 0, so that the draw page offset is part of every address
    lib::ScrClear(0x40);
  }

  // Draws `bytes` and returns the draw page, one byte a pixel, 320 by 200.
  std::vector<uint8_t> print(int16_t x, int16_t y, uint16_t colour, const std::string& bytes) {
    lib::TxtPrint(x, y, colour, prog.machine.data().make_text(bytes));
    return page();
  }
  std::vector<uint8_t> page() {
    std::vector<uint8_t> pixels(320 * 200);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) pixels[size_t(y * 320 + x)] = at(x, y);
    }
    return pixels;
  }
  uint8_t at(int x, int y) {
    const uint16_t address = uint16_t(prog.scr.draw_offset + uint16_t(y) * 80u + uint16_t(x) / 4u);
    return prog.machine.vga().plane(unsigned(x) & 3)[address];
  }

  lib::Program prog;
};

// The picture that glyph rows would leave at (x, y) on the page `before`, under `colour`.
using WideRows = std::array<uint16_t, 16>;
WideRows wide_rows(std::span<const uint8_t, 32> glyph) {
  WideRows rows{};
  for (size_t r = 0; r < 16; ++r) rows[r] = uint16_t(glyph[2 * r] << 8 | glyph[2 * r + 1]);
  return rows;
}
WideRows narrow_rows(std::span<const uint8_t, 16> glyph) {
  WideRows rows{};
  for (size_t r = 0; r < 16; ++r) rows[r] = uint16_t(glyph[r] << 8);
  return rows;
}
void paint(std::vector<uint8_t>& page, int x, int y, const WideRows& rows, uint16_t colour) {
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const int px = x + c, py = y + r;
      if (!(rows[size_t(r)] & (0x8000 >> c)) || px < 0 || px > 319 || py < 0 || py > 199) continue;
      uint8_t& p = page[size_t(py * 320 + px)];
      p = uint8_t((p & (colour >> 8)) ^ (colour & 0xFF));  // the ColourWord rule
    }
  }
}
// The components of the syllables printed here, as offsets into the jamo bank by set and glyph number
// (608 bytes an initial set, 672 a medial one from 6080, 864 a final one from 8768; 32 a glyph). The
// font store's own test checks how they are chosen.
lib::JamoSelection parts_of(uint16_t code) {
  const auto initial = [](int set, int glyph) { return uint16_t(set * 608 + (glyph - 1) * 32); };
  const auto medial = [](int set, int glyph) { return uint16_t(6080 + set * 672 + (glyph - 1) * 32); };
  const auto final = [](int set, int glyph) { return uint16_t(8768 + set * 864 + (glyph - 1) * 32); };
  switch (code) {
    case 0x8861: return {initial(0, 1), medial(0, 1), std::nullopt};      // 가
    case 0xB041: return {initial(0, 11), std::nullopt, std::nullopt};    // ㅆ alone
    case 0xD065: return {initial(5, 19), medial(3, 1), final(0, 4)};  // 한
    case 0x8B69: return {initial(6, 1), medial(2, 19), final(3, 8)};  // 글
    default: ADD_FAILURE() << "no parts written down for " << std::hex << code; return {};
  }
}

void paint_code(std::vector<uint8_t>& page, int x, int y, uint16_t code, uint16_t colour) {
  const lib::JamoSelection s = parts_of(code);
  for (const auto& part : {s.initial, s.medial, s.final}) {
    if (part) paint(page, x, y, wide_rows(lib::jamo_glyph(kFontStore, *part)), colour);
  }
}
WideRows latin(char c) { return narrow_rows(lib::latin_glyph(kFontStore, uint8_t(c))); }

void expect_pages_equal(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  int differences = 0;
  for (size_t k = 0; k < got.size(); ++k) {
    if (got[k] != want[k] && ++differences <= 5) {
      ADD_FAILURE() << "pixel (" << k % 320 << ", " << k / 320 << ") is " << int(got[k]) << ", expected "
                    << int(want[k]);
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST_F(TxtTest, AnEmptyStringDrawsNothing) {
  const auto before = page();
  expect_pages_equal(print(8, 8, 0x0003, ""), before);
}

TEST_F(TxtTest, LatinCellsAreEightWideAndSpaceDrawsNothing) {
  auto want = page();
  paint(want, 8, 8, latin('A'), 0x0003);
  paint(want, 24, 8, latin('B'), 0x0003);
  expect_pages_equal(print(8, 8, 0x0003, "A B"), want);
}

struct WalkCase {
  const char* what;
  std::string bytes;
  std::vector<std::pair<int, uint16_t>> cells;  // x offset of each drawn cell and its code
};

TEST_F(TxtTest, TheWalkGivesEachCharacterItsCell) {
  const WalkCase cases[] = {
      {"a syllable, then Latin 16 pixels on", "\x88\x61" "A", {{0, 0x8861}, {16, 'A'}}},
      {"a lead byte takes the byte below 0x80 after it as its trail", "\xB0\x41" "B", {{0, 0xB041}, {16, 'B'}}},
      {"0xD4 0x41 draws nothing and takes 16 columns", "\xD4\x41" "B", {{16, 'B'}}},
      {"the Johab blank draws nothing and takes 16 columns", "\x84\x41" "B", {{16, 'B'}}},
      {"control bytes and 0x7F take an empty 8-pixel cell", "\x01\x1F\x7F" "B", {{24, 'B'}}},
      {"a symbol, then Latin", "\xD4\xC5" "A", {{0, 0xD4C5}, {16, 'A'}}},
      {"Latin and two-byte cells share their top row", "A\xD0\x65" "B", {{0, 'A'}, {8, 0xD065}, {24, 'B'}}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    lib::ScrClear(0x40);
    auto want = page();
    for (const auto& [dx, code] : c.cells) {
      if (code < 0x80) paint(want, 40 + dx, 30, latin(char(code)), 0x0003);
      else if (code >> 8 == 0xD4) paint(want, 40 + dx, 30, wide_rows(lib::symbol_glyph(kFontStore, uint8_t(code))), 0x0003);
      else paint_code(want, 40 + dx, 30, code, 0x0003);
    }
    expect_pages_equal(print(40, 30, 0x0003, c.bytes), want);
  }
}

// A lead byte in the last position draws nothing, and the byte after the string is never read
// even where it would make a syllable.
TEST_F(TxtTest, ALeadByteAtTheEndDrawsNothingAndReadsNoFurther) {
  const pc::FarBuffer text = prog.machine.data().make_text("A\x88\x61");
  prog.machine.memory().write16(text, 2);
  auto want = page();
  paint(want, 0, 0, latin('A'), 0x0003);
  lib::TxtPrint(0, 0, 0x0003, text);
  expect_pages_equal(page(), want);
  EXPECT_EQ(prog.txt.cursor_x, 24);
}

TEST_F(TxtTest, ThePrintSetsTheTextStateFromItsArguments) {
  print(-7, 33, 0xFF05, "AB");
  EXPECT_EQ(prog.txt.top_y, 33);
  EXPECT_EQ(prog.txt.colour, 0xFF05);
  EXPECT_EQ(prog.txt.cursor_x, -7 + 16);
}

TEST_F(TxtTest, XorDrawingTwiceRestoresTheScreen) {
  const std::string text = "Xy\xD0\x65\xD4\xC5\x8B\x69";
  const auto before = page();
  auto want = before;
  paint(want, 5, 7, latin('X'), 0xFF0F);
  paint(want, 13, 7, latin('y'), 0xFF0F);
  paint_code(want, 21, 7, 0xD065, 0xFF0F);
  paint(want, 37, 7, wide_rows(lib::symbol_glyph(kFontStore, 0xC5)), 0xFF0F);
  paint_code(want, 53, 7, 0x8B69, 0xFF0F);
  expect_pages_equal(print(5, 7, 0xFF0F, text), want);
  expect_pages_equal(print(5, 7, 0xFF0F, text), before);
}

// The built-in components of a syllable never overlap, so a copy of the font with one pixel
// added to a medial glyph, on a pixel of the initial, shows that each component is drawn on its own.
TEST_F(TxtTest, APixelSharedByTwoComponentsIsPlottedTwice) {
  auto font = std::make_unique<lib::FontStore>(kFontStore);
  const uint16_t code = 0x8861;  // 가
  const lib::JamoSelection parts = parts_of(code);
  font->JamoBank[*parts.medial + 2 * 4] |= 0x20;  // row 4, column 2: on the stroke of ㄱ
  ASSERT_TRUE(kFontStore.JamoBank[*parts.initial + 2 * 4] & 0x20);
  const int x = 50, y = 60;

  prog.txt = lib::TxtState{x, y, 0xFF0F};
  lib::put_char_from(*font, code);
  EXPECT_EQ(at(x + 2, y + 4), 0x40) << "flipped twice";
  EXPECT_EQ(at(x + 3, y + 4), 0x4F) << "flipped once";

  prog.txt = lib::TxtState{x, y, 0x0003};
  lib::put_char_from(*font, code);
  EXPECT_EQ(at(x + 2, y + 4), 0x03);
}

TEST_F(TxtTest, ACellLeftOfTheClipWindowLosesOnlyItsLeftColumns) {
  auto want = page();
  paint(want, -4, 20, latin('W'), 0x0003);
  paint(want, 4, 20, latin('A'), 0x0003);
  // nothing of the first cell wraps to the end of the line above
  expect_pages_equal(print(-4, 20, 0x0003, "WA"), want);
}

TEST_F(TxtTest, TextPastTheRightEdgeIsLostNotWrapped) {
  auto want = page();
  paint_code(want, 308, 40, 0xD065, 0x0003);
  paint(want, 324, 40, latin('M'), 0x0003);
  expect_pages_equal(print(308, 40, 0x0003, "\xD0\x65M"), want);
}

TEST_F(TxtTest, AOneRowClipWindowDrawsOneRowOfEachGlyph) {
  lib::ScrSetClip(0, 27, 319, 27);
  auto full = page();
  paint(full, 10, 20, latin('H'), 0x0003);
  paint_code(full, 18, 20, 0xD065, 0x0003);
  auto want = page();
  for (int x = 0; x < 320; ++x) want[size_t(27 * 320 + x)] = full[size_t(27 * 320 + x)];
  expect_pages_equal(print(10, 20, 0x0003, "H\xD0\x65"), want);
  EXPECT_NE(full, page()) << "the glyphs have pixels outside the row";
}

// The plane registers are left as the last pixel plotted set them: the rightmost pixel of the
// bottom row of the last glyph (row 15 of the final ㄹ of 글 is empty, so its row 14).
TEST_F(TxtTest, ThePlaneRegistersKeepTheValuesOfTheLastPixel) {
  const uint16_t code = 0x8B69;
  const lib::JamoSelection s = parts_of(code);
  const auto final_rows = wide_rows(lib::jamo_glyph(kFontStore, *s.final));
  int last_x = -1;
  for (int r = 15; r >= 0 && last_x < 0; --r) {
    for (int c = 15; c >= 0; --c) {
      if (final_rows[size_t(r)] & (0x8000 >> c)) {
        last_x = 101 + c;
        break;
      }
    }
  }
  print(101, 10, 0x0003, "\x8B\x69");
  ASSERT_GE(last_x, 0);
  EXPECT_EQ(prog.machine.vga().graphics().read_map_select(), last_x & 3);
  EXPECT_EQ(prog.machine.vga().sequencer().map_mask(), 1 << (last_x & 3));
}

}  // namespace

namespace {

// TxtPrint gathers its pixels and stores them in one pass: against a ScrPlot for each, it leaves the
// same planes, latches and registers, whatever the text, the colour, the place, the clip window, the
// draw page and the adapter's state.
struct AdapterAfterText {
  std::array<pc::Vga::Plane, 4> planes;
  std::array<uint8_t, 4> latches;
  uint8_t sequencer_index, map_mask, graphics_index, read_map;
  bool operator==(const AdapterAfterText&) const = default;
};

TEST(TxtPrintPaths, OnePassLeavesWhatAScrPlotForEachPixelLeaves) {
  uint32_t seed = 3;
  const auto next = [&seed](uint32_t below) { return (seed = seed * 1103515245 + 12345) / 65536 % below; };
  const std::string pieces[] = {"A", "g", " ", "\x7F", "\x01", "\xD0\x65", "\x8B\x69", "\xD4\xC5", "\xB4\x61", "\x88"};
  for (int round = 0; round < 150; ++round) {
    std::string text;
    for (uint32_t n = next(12); n > 0; --n) text += pieces[next(10)];
    const uint16_t colours[] = {0x000F, 0xFF0F, static_cast<uint16_t>(next(0x10000))};
    const uint16_t colour = colours[next(3)];
    const auto x = static_cast<int16_t>(next(4) == 0 ? 32000 + next(1000) : next(360) - 20);
    const auto y = static_cast<int16_t>(next(4) == 0 ? -32768 + next(40) : next(230) - 20);
    const auto edge = [&] { return static_cast<int16_t>(next(400) - 40); };
    const int16_t x1 = edge(), y1 = edge(), x2 = edge(), y2 = edge();
    const uint8_t page = static_cast<uint8_t>(next(4)), state = static_cast<uint8_t>(next(6));
    const auto run = [&](lib::RowPath path) {
      lib::Program p;
      lib::ScrInit();
      if (state == 0) lib::write_indexed(p.machine, pc::ports::kGraphicsIndex, pc::GraphicsController::kGraphicsMode, 0x41);
      if (state == 1) lib::write_indexed(p.machine, pc::ports::kSequencerIndex, pc::Sequencer::kMemoryMode, 0x0E);  // chain-4
      uint32_t fill = static_cast<uint32_t>(round);
      for (unsigned plane = 0; plane < 4; ++plane)
        for (uint8_t& b : p.machine.vga().plane(plane)) b = static_cast<uint8_t>((fill = fill * 1664525u + 1013904223u) >> 24);
      lib::ScrSetDrawPage(page);
      lib::ScrSetClip(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
      lib::print_text_by(x, y, colour, p.machine.data().make_text(text), path);
      const pc::Vga& vga = p.machine.vga();
      return AdapterAfterText{{vga.plane(0), vga.plane(1), vga.plane(2), vga.plane(3)}, vga.latches(),
                              vga.sequencer().selected(), vga.sequencer().map_mask(), vga.graphics().selected(),
                              vga.graphics().read_map_select()};
    };
    const AdapterAfterText bulk = run(lib::RowPath::kBulk), per_pixel = run(lib::RowPath::kPerPixel);
    ASSERT_TRUE(bulk == per_pixel) << "round " << round << " at " << x << "," << y << " colour " << std::hex << colour;
  }
}

}  // namespace
