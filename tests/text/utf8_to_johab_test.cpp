// UTF-8 into the system's encoding, and replacements counted rather than lost.
#include <gtest/gtest.h>

#include <string>

#include "text/utf8_to_johab.h"

namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

struct Case {
  const char* what;
  std::string utf8;
  std::string johab;
  uint32_t replaced;
};

TEST(Utf8ToJohab, EncodesEachKindOfCharacter) {
  const Case cases[] = {
      {"ASCII as itself, controls included", "Az \t~", "Az \t~", 0},
      {"syllables", "한글", bytes({0xD0, 0x65, 0x8B, 0x69}), 0},
      {"first and last syllables", "가힣", bytes({0x88, 0x61, 0xD3, 0xBD}), 0},
      {"a compatibility initial", "ㄱ", bytes({0x88, 0x41}), 0},
      {"a consonant that only closes a syllable", "ㄳ", bytes({0x84, 0x44}), 0},
      {"a final-only cluster after the skipped field", "ㅄ", bytes({0x84, 0x54}), 0},
      {"a compatibility vowel", "ㅏㅣ", bytes({0x84, 0x61, 0x87, 0xA1}), 0},
      {"symbols", "☺日┼═α■", bytes({0xD4, 0x81, 0xD4, 0xA0, 0xD4, 0xC5, 0xD4, 0xCD, 0xD4, 0xE0, 0xD4, 0xFE}), 0},
      {"an alias of a symbol", "β", bytes({0xD4, 0xE1}), 0},
      {"no glyph: Latin-1, CJK, emoji", "é中😀", bytes({0xD4, 0xFE, 0xD4, 0xFE, 0xD4, 0xFE}), 3},
      {"malformed: a lone continuation byte", bytes({'a', 0x80, 'b'}), bytes({'a', 0xD4, 0xFE, 'b'}), 1},
      {"malformed: a truncated sequence at the end", bytes({'a', 0xED, 0x95}), bytes({'a', 0xD4, 0xFE, 0xD4, 0xFE}), 2},
      {"malformed: an overlong slash", bytes({0xC0, 0xAF}), bytes({0xD4, 0xFE, 0xD4, 0xFE}), 2},
      {"malformed: a surrogate", bytes({0xED, 0xA0, 0x80}), bytes({0xD4, 0xFE, 0xD4, 0xFE, 0xD4, 0xFE}), 3},
  };
  for (const Case& c : cases) {
    const lib::JohabText got = lib::utf8_to_johab(c.utf8);
    EXPECT_EQ(got.bytes, c.johab) << c.what;
    EXPECT_EQ(got.replaced, c.replaced) << c.what;
  }
}

// Every compatibility jamo reaches a code whose other fields are at fill.
TEST(Utf8ToJohab, EveryCompatibilityJamoIsEncoded) {
  for (char32_t c = 0x3131; c <= 0x3163; ++c) {
    const uint16_t code = lib::johab_code(c);
    const unsigned i = code >> 10 & 0x1F, m = code >> 5 & 0x1F, f = code & 0x1F;
    const int at_fill = (i == 1) + (m == 2) + (f == 1);
    EXPECT_EQ(at_fill, 2) << std::hex << uint32_t(c) << " gives " << code;
    EXPECT_TRUE(code & 0x8000);
  }
}

}  // namespace
