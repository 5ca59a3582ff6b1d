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

// Every compatibility jamo, in Unicode's order, is the Johab code of that jamo alone: the consonants that
// can begin a syllable as initials, the clusters that only close one as finals, the vowels as medials,
// every other field at its fill value (1 for initial and final, 2 for medial).
TEST(Utf8ToJohab, EveryCompatibilityJamoIsThatJamoAlone) {
  struct Field {
    char kind;  // 'I'nitial, 'M'edial or 'F'inal
    unsigned value;
  };
  const Field expected[] = {
      {'I', 2},  {'I', 3},  {'F', 4},  {'I', 4},  {'F', 6},  {'F', 7},  {'I', 5},  {'I', 6},  {'I', 7},   // ㄱ to ㄹ
      {'F', 10}, {'F', 11}, {'F', 12}, {'F', 13}, {'F', 14}, {'F', 15}, {'F', 16},                    // ㄺ to ㅀ
      {'I', 8},  {'I', 9},  {'I', 10}, {'F', 20}, {'I', 11}, {'I', 12}, {'I', 13}, {'I', 14}, {'I', 15},  // ㅁ to ㅉ
      {'I', 16}, {'I', 17}, {'I', 18}, {'I', 19}, {'I', 20},                                          // ㅊ to ㅎ
      {'M', 3},  {'M', 4},  {'M', 5},  {'M', 6},  {'M', 7},  {'M', 10}, {'M', 11}, {'M', 12}, {'M', 13},  // ㅏ to ㅗ
      {'M', 14}, {'M', 15}, {'M', 18}, {'M', 19}, {'M', 20}, {'M', 21}, {'M', 22}, {'M', 23}, {'M', 26},  // ㅘ to ㅠ
      {'M', 27}, {'M', 28}, {'M', 29},                                                                // ㅡ ㅢ ㅣ
  };
  char32_t c = 0x3131;
  for (const Field& want : expected) {
    const uint16_t code = lib::johab_code(c);
    const unsigned initial = want.kind == 'I' ? want.value : 1, medial = want.kind == 'M' ? want.value : 2,
                   final = want.kind == 'F' ? want.value : 1;
    EXPECT_EQ(code, 0x8000 | initial << 10 | medial << 5 | final) << std::hex << uint32_t(c);
    ++c;
  }
  EXPECT_EQ(c, char32_t{0x3164}) << "the table ends with the last compatibility vowel";
}

}  // namespace
