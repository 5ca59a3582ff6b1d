// The font store: component selection against the Johab layout and Unicode's decomposition,
// the set boxes of the jamo glyphs, and the glyphs whose shape is fixed.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "text/font_store.h"
#include "text/utf8_to_johab.h"

namespace {

using lib::kFontStore;

// Which set and glyph number a JamoBank offset names, from the bank's layout.
struct SetGlyph {
  int set = -1;
  int glyph = 0;
  friend bool operator==(const SetGlyph&, const SetGlyph&) = default;
};
SetGlyph initial_of(uint16_t offset) { return {offset / 608, offset % 608 / 32 + 1}; }
SetGlyph medial_of(uint16_t offset) { return {(offset - 6080) / 672, (offset - 6080) % 672 / 32 + 1}; }
SetGlyph final_of(uint16_t offset) { return {(offset - 8768) / 864, (offset - 8768) % 864 / 32 + 1}; }

std::string describe(const lib::JamoSelection& s) {
  auto part = [](const std::optional<uint16_t>& o, SetGlyph (*of)(uint16_t)) {
    if (!o) return std::string("none");
    const SetGlyph g = of(*o);
    return "set " + std::to_string(g.set) + " glyph " + std::to_string(g.glyph);
  };
  return "initial " + part(s.initial, initial_of) + ", medial " + part(s.medial, medial_of) + ", final " +
         part(s.final, final_of);
}

struct SelectionCase {
  uint16_t code;
  const char* expected;
};

TEST(ComponentSelection, SelectsTheSetAndGlyphOfEachField) {
  const SelectionCase cases[] = {
      {0x8441, "initial none, medial none, final none"},                     // the Johab blank
      {0x8841, "initial set 0 glyph 1, medial none, final none"},            // ㄱ alone
      {0x8461, "initial none, medial set 0 glyph 1, final none"},            // ㅏ alone
      {0x8444, "initial none, medial none, final set 0 glyph 3"},            // ㄳ alone
      {0xD065, "initial set 5 glyph 19, medial set 3 glyph 1, final set 0 glyph 4"},   // 한
      {0x8B69, "initial set 6 glyph 1, medial set 2 glyph 19, final set 3 glyph 8"},   // 글
      {0xB5C1, "initial set 3 glyph 12, medial set 1 glyph 10, final none"},           // 와
      // An unassigned final (18) draws nothing and leaves the others as without a final.
      {0xB5D2, "initial set 3 glyph 12, medial set 1 glyph 10, final none"},
      // An unassigned vowel (8) draws nothing: initial shape class 0, final set 0.
      {0x8905, "initial set 5 glyph 1, medial none, final set 0 glyph 4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(lib::select_components(kFontStore, c.code)), c.expected) << std::hex << c.code;
  }
}

// Johab fields of syllable U+AC00 + s, from Unicode's arithmetic and the Johab field layout.
struct Decomposed {
  int l, v, t;  // Unicode's indices: initial 0-18, vowel 0-20, final 0-27 (0 = none)
  uint16_t code;
};
Decomposed decompose(int s) {
  const int l = s / 588, v = s / 28 % 21, t = s % 28;
  const int medial_field = v + 3 + 2 * ((v >= 5) + (v >= 11) + (v >= 17));
  const int final_field = t == 0 ? 1 : (t <= 16 ? t + 1 : t + 2);
  return {l, v, t, static_cast<uint16_t>(0x8000 | (l + 2) << 10 | medial_field << 5 | final_field)};
}

// The set rules in words: the vowel's shape class, the initial's class, the final's vowel group.
int vowel_class(int v) {
  const std::u32string o = U"ㅗㅛㅡ", u = U"ㅜㅠ", oa = U"ㅘㅙㅚㅢ", uo = U"ㅝㅞㅟ";
  const char32_t vowel = U"ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ"[v];
  if (o.find(vowel) != std::u32string::npos) return 1;
  if (u.find(vowel) != std::u32string::npos) return 2;
  if (oa.find(vowel) != std::u32string::npos) return 3;
  if (uo.find(vowel) != std::u32string::npos) return 4;
  return 0;
}
int final_group(int v) {
  const char32_t vowel = U"ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ"[v];
  if (std::u32string(U"ㅏㅑㅘ").find(vowel) != std::u32string::npos) return 0;
  if (std::u32string(U"ㅐㅒㅙ").find(vowel) != std::u32string::npos) return 2;
  if (std::u32string(U"ㅗㅛㅜㅠㅡ").find(vowel) != std::u32string::npos) return 3;
  return 1;
}
bool sharp_initial(int l) { return std::u32string(U"ㄱㄲㅅㅆㅈㅉㅊㅋ").find(U"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"[l]) != std::u32string::npos; }

TEST(ComponentSelection, EverySyllableSelectsTheJamoOfItsDecomposition) {
  int wrong = 0;
  for (int s = 0; s < 11172; ++s) {
    const Decomposed d = decompose(s);
    const bool has_final = d.t != 0;
    const lib::JamoSelection got = lib::select_components(kFontStore, d.code);
    const SetGlyph initial{vowel_class(d.v) + (has_final ? 5 : 0), d.l + 1};
    const SetGlyph medial{(sharp_initial(d.l) ? 0 : 1) + (has_final ? 2 : 0), d.v + 1};
    const bool ok = got.initial && got.medial && initial_of(*got.initial) == initial &&
                    medial_of(*got.medial) == medial &&
                    (has_final ? got.final && final_of(*got.final) == SetGlyph{final_group(d.v), d.t}
                               : !got.final);
    if (!ok && ++wrong <= 5) ADD_FAILURE() << "syllable U+" << std::hex << 0xAC00 + s << ": " << describe(got);
    if (lib::johab_code(static_cast<char32_t>(0xAC00 + s)) != d.code && ++wrong <= 5) {
      ADD_FAILURE() << "johab_code of U+" << std::hex << 0xAC00 + s;
    }
  }
  EXPECT_EQ(wrong, 0);
}

bool pixel(std::span<const uint8_t, 32> glyph, int x, int y) {
  return glyph[static_cast<size_t>(2 * y + x / 8)] & (0x80 >> (x % 8));
}

struct SetBox {
  const char* kind;
  int first_offset, glyphs, rows0, rows1, cols0, cols1;
};

TEST(JamoBank, EveryGlyphLiesInsideItsSetsRowsAndColumns) {
  std::vector<SetBox> sets;
  const int initial_box[10][4] = {{2, 11, 0, 9}, {2, 9, 2, 12}, {1, 7, 2, 13}, {2, 9, 0, 8}, {1, 8, 0, 9},
                                  {2, 9, 0, 8},  {1, 7, 2, 12}, {1, 7, 2, 12}, {1, 6, 0, 8}, {1, 7, 0, 8}};
  for (int k = 0; k < 10; ++k) {
    sets.push_back({"initial", k * 608, 19, initial_box[k][0], initial_box[k][1], initial_box[k][2], initial_box[k][3]});
  }
  for (int k = 0; k < 4; ++k) sets.push_back({"medial", 6080 + k * 672, 21, 1, k < 2 ? 14 : 10, 1, 15});
  const int final_cols[4][2] = {{3, 14}, {4, 15}, {4, 15}, {2, 13}};
  for (int k = 0; k < 4; ++k) sets.push_back({"final", 8768 + k * 864, 27, 9, 15, final_cols[k][0], final_cols[k][1]});

  for (const SetBox& set : sets) {
    for (int n = 0; n < set.glyphs; ++n) {
      const auto glyph = lib::jamo_glyph(kFontStore, static_cast<uint16_t>(set.first_offset + n * 32));
      int set_pixels = 0;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          if (!pixel(glyph, x, y)) continue;
          ++set_pixels;
          EXPECT_TRUE(y >= set.rows0 && y <= set.rows1 && x >= set.cols0 && x <= set.cols1)
              << set.kind << " glyph " << n + 1 << " at bank offset " << set.first_offset << ": pixel (" << x
              << ", " << y << ")";
        }
      }
      EXPECT_GT(set_pixels, 0) << set.kind << " glyph " << n + 1 << " at bank offset " << set.first_offset;
    }
  }
}

// A 16 by 16 glyph as sixteen row masks, bit 15 the leftmost pixel.
using RowMasks = std::array<uint16_t, 16>;
RowMasks masks_of(std::span<const uint8_t, 32> glyph) {
  RowMasks rows{};
  for (size_t y = 0; y < 16; ++y) rows[y] = static_cast<uint16_t>(glyph[2 * y] << 8 | glyph[2 * y + 1]);
  return rows;
}
// The glyph grown by one pixel in each of the eight directions.
RowMasks grown(const RowMasks& rows) {
  RowMasks out{};
  for (size_t y = 0; y < 16; ++y) {
    uint16_t band = rows[y];
    if (y > 0) band |= rows[y - 1];
    if (y < 15) band |= rows[y + 1];
    out[y] = static_cast<uint16_t>(band | band << 1 | band >> 1);
  }
  return out;
}
bool meet(const RowMasks& a, const RowMasks& b) {
  for (size_t y = 0; y < 16; ++y) {
    if (a[y] & b[y]) return true;
  }
  return false;
}

// Read as text, the parts of a syllable must stay apart: no two components of any of the 11,172
// syllables share a pixel or touch, not even at a corner.
TEST(JamoBank, EverySyllableKeepsAClearPixelBetweenItsComponents) {
  int crowded = 0;
  for (int s = 0; s < 11172; ++s) {
    const lib::JamoSelection got = lib::select_components(kFontStore, decompose(s).code);
    std::vector<RowMasks> parts;
    for (const auto& offset : {got.initial, got.medial, got.final}) {
      if (offset) parts.push_back(masks_of(lib::jamo_glyph(kFontStore, *offset)));
    }
    for (size_t a = 0; a < parts.size(); ++a) {
      for (size_t b = a + 1; b < parts.size(); ++b) {
        if (meet(grown(parts[a]), parts[b]) && ++crowded <= 10) {
          ADD_FAILURE() << "syllable U+" << std::hex << 0xAC00 + s << ": components " << a << " and " << b
                        << " touch";
        }
      }
    }
  }
  EXPECT_EQ(crowded, 0);
}

// Every syllable stands on one baseline, row 14, and leaves the cell's left column clear: the bottom
// row stays free so that the particles under a horizontal vowel do not hang below the syllables
// around them, and the left column so that no syllable crowds the cell before it.
TEST(JamoBank, NoSyllableInksTheBottomRowOrTheLeftColumnOfTheCell) {
  constexpr uint16_t kLeftColumn = 0x8000;
  int crowded = 0;
  for (int s = 0; s < 11172; ++s) {
    const lib::JamoSelection got = lib::select_components(kFontStore, decompose(s).code);
    RowMasks ink{};
    for (const auto& offset : {got.initial, got.medial, got.final}) {
      if (!offset) continue;
      const RowMasks part = masks_of(lib::jamo_glyph(kFontStore, *offset));
      for (size_t y = 0; y < 16; ++y) ink[y] |= part[y];
    }
    bool left_column = false;
    for (uint16_t row : ink) left_column |= (row & kLeftColumn) != 0;
    if ((ink[15] != 0 || left_column) && ++crowded <= 10) {
      ADD_FAILURE() << "syllable U+" << std::hex << 0xAC00 + s << (ink[15] != 0 ? " inks the bottom row" : "")
                    << (left_column ? " inks the left column" : "");
    }
  }
  EXPECT_EQ(crowded, 0);
}

// No jamo uses the cell's right column: two syllables side by side, or a syllable and the Latin
// letter after it, never touch.
TEST(JamoBank, NoJamoInksTheRightColumnOfTheCell) {
  constexpr uint16_t kJamoBankBytes = 11360 + 864;  // the last final set ends the bank
  for (uint16_t offset = 0; offset < kJamoBankBytes; offset += 32) {
    const RowMasks rows = masks_of(lib::jamo_glyph(kFontStore, offset));
    for (size_t y = 0; y < 16; ++y) EXPECT_EQ(rows[y] & 1, 0) << "bank offset " << offset << ", row " << y;
  }
}

std::vector<std::string> rows_of(std::span<const uint8_t> glyph, int width) {
  std::vector<std::string> rows;
  for (int y = 0; y < 16; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      row += glyph[static_cast<size_t>(y * width / 8 + x / 8)] & (0x80 >> (x % 8)) ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

// A glyph blank but for the inked rows written from first_inked on.
std::vector<std::string> picture(int width, int first_inked, const std::vector<std::string>& inked) {
  std::vector<std::string> rows(16, std::string(static_cast<size_t>(width), '.'));
  for (size_t k = 0; k < inked.size(); ++k) rows[static_cast<size_t>(first_inked) + k] = inked[k];
  return rows;
}

TEST(FontStore, TheTellingGlyphsHaveTheirFixedShapes) {
  struct FixedShape {
    const char* what;
    std::span<const uint8_t> glyph;
    int width;
    int first_inked;
    std::vector<std::string> inked;
  };
  const FixedShape shapes[] = {
      {"Latin A",
       lib::latin_glyph(kFontStore, 'A'),
       8,
       2,
       {"..###...", ".##.##..", "##...##.", "##...##.", "##...##.", "#######.", "##...##.", "##...##.", "##...##."}},
      {"initial giyeok of set 0",
       lib::jamo_glyph(kFontStore, 0),
       16,
       4,
       {"..#######.......", ".......##.......", "......##........", ".....##.........", "....##..........",
        "...##...........", "..##............", ".#.............."}},
      {"final giyeok of set 0",
       lib::jamo_glyph(kFontStore, 8768),
       16,
       10,
       {"....#########...", "...........##...", "...........##...", "...........##...", "...........#...."}},
  };
  for (const FixedShape& shape : shapes) {
    EXPECT_EQ(rows_of(shape.glyph, shape.width), picture(shape.width, shape.first_inked, shape.inked)) << shape.what;
  }
}

// Letters that a reader tells apart only by their shape, in names and codes where the context does not
// help, differ in at least four pixels.
TEST(FontStore, TheLatinLettersEasiestToConfuseDifferInFourPixels) {
  const char pairs[][2] = {{'I', 'l'}, {'l', '1'}, {'I', '1'}};
  for (const auto& pair : pairs) {
    const auto a = lib::latin_glyph(kFontStore, static_cast<uint8_t>(pair[0]));
    const auto b = lib::latin_glyph(kFontStore, static_cast<uint8_t>(pair[1]));
    int differing = 0;
    for (size_t row = 0; row < 16; ++row) differing += std::popcount(static_cast<unsigned>(a[row] ^ b[row]));
    EXPECT_GE(differing, 4) << pair[0] << " and " << pair[1];
  }
}

TEST(FontStore, SpaceAndTheFirstAndLastSymbolsAreBlank) {
  for (uint8_t byte : lib::latin_glyph(kFontStore, ' ')) EXPECT_EQ(byte, 0);
  for (uint8_t byte : lib::symbol_glyph(kFontStore, 0x80)) EXPECT_EQ(byte, 0);
  for (uint8_t byte : lib::symbol_glyph(kFontStore, 0xFF)) EXPECT_EQ(byte, 0);
}

// Neighbouring box-drawing cells join: each line of ─ │ ┼ ═ ║ ╬ reaches the edges it points to.
TEST(FontStore, BoxLinesRunToTheCellEdges) {
  struct Edges {
    uint8_t trail;
    bool left, right, top, bottom;
  };
  const Edges cases[] = {{0xC4, true, true, false, false}, {0xB3, false, false, true, true},
                         {0xC5, true, true, true, true},   {0xCD, true, true, false, false},
                         {0xBA, false, false, true, true}, {0xCE, true, true, true, true},
                         {0xDA, false, true, false, true}, {0xBC, true, false, true, false}};
  for (const Edges& c : cases) {
    const auto g = lib::symbol_glyph(kFontStore, c.trail);
    bool left = false, right = false, top = false, bottom = false;
    for (int k = 0; k < 16; ++k) {
      left |= pixel(g, 0, k);
      right |= pixel(g, 15, k);
      top |= pixel(g, k, 0);
      bottom |= pixel(g, k, 15);
    }
    EXPECT_EQ(left, c.left) << std::hex << int(c.trail);
    EXPECT_EQ(right, c.right) << std::hex << int(c.trail);
    EXPECT_EQ(top, c.top) << std::hex << int(c.trail);
    EXPECT_EQ(bottom, c.bottom) << std::hex << int(c.trail);
  }
}

}  // namespace
