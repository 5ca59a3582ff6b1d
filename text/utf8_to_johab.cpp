// UTF-8 to the system's encoding.
#include "text/utf8_to_johab.h"

#include <array>
#include <optional>

#include "text/font_store.h"

namespace lib {

namespace {

// Johab field values of the modern jamo, in Unicode's order.
constexpr std::array<uint8_t, 21> kMedialField = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                                  18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
// Field values for an absent part. They differ from 0, and the medial's differs from the other
// two.
constexpr uint16_t kInitialFill = 1, kMedialFill = 2, kFinalFill = 1;

// Bit 15 is set, then come three 5-bit fields. 가 has initial 2, medial 3 and no final, so it is
// 0x8000 | 0x0800 | 0x60 | 1 = 0x8861.
constexpr uint16_t johab(unsigned initial, unsigned medial, unsigned final) {
  return static_cast<uint16_t>(0x8000u | initial << 10 | medial << 5 | final);
}
// Unicode's final index 1 to 27 skips the unassigned field value 18.
constexpr unsigned final_field(unsigned index) { return index <= 16 ? index + 1 : index + 2; }

// The compatibility consonants U+3131 to U+314E: an initial's index (0 to 18) or, for the
// clusters that only close a syllable, -1 and the final's index (1 to 27).
struct CompatConsonant {
  int8_t initial;
  // Read only when initial is -1; the 0 marks ㄸ, ㅃ and ㅉ, which close no syllable.
  uint8_t final;
};
constexpr std::array<CompatConsonant, 30> kCompatConsonants = {{
    {0, 1},    {1, 2},    {-1, 3},  {2, 4},   {-1, 5},  {-1, 6},  {3, 7},   {4, 0},   {5, 8},   {-1, 9},
    {-1, 10},  {-1, 11},  {-1, 12}, {-1, 13}, {-1, 14}, {-1, 15}, {6, 16},  {7, 17},  {8, 0},   {-1, 18},
    {9, 19},   {10, 20},  {11, 21}, {12, 22}, {13, 0},  {14, 23}, {15, 24}, {16, 25}, {17, 26}, {18, 27},
}};

// Other spellings of characters the symbol block holds.
constexpr std::array<std::pair<char32_t, uint8_t>, 5> kSymbolAliases = {{
    {U'\u03B2', 0xE1},  // beta, drawn as the sharp s
    {U'\u03BC', 0xE6},  // mu, drawn as the micro sign
    {U'\u2126', 0xEA},  // ohm sign
    {U'\u2211', 0xE4},  // n-ary sum
    {U'\u03D5', 0xED},  // phi symbol
}};

std::optional<uint8_t> symbol_trail(char32_t c) {
  for (size_t k = 0; k < kSymbolUnicode.size(); ++k) {
    // A 0 entry is a glyph whose name is not a single character; without the first test U+0000
    // would match it.
    if (kSymbolUnicode[k] != 0 && kSymbolUnicode[k] == c) return static_cast<uint8_t>(0x80 + k);
  }
  // Aliases come second, so a character the symbol block itself names keeps its own trail byte.
  for (const auto& [alias, trail] : kSymbolAliases) {
    if (alias == c) return trail;
  }
  return std::nullopt;
}

}  // namespace

std::optional<char32_t> decode_utf8(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  // The caller must pass a pos inside the string, as this byte is read without a check.
  const unsigned char lead = byte(pos);
  size_t length = 0;
  char32_t value = 0;
  // The smallest value that needs this length; anything below it is an overlong form, such as C0
  // 80 for 0.
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return std::nullopt;
  }
  if (pos + length > s.size()) {
    ++pos;
    return std::nullopt;
  }
  for (size_t k = 1; k < length; ++k) {
    if ((byte(pos + k) & 0xC0) != 0x80) {
      // Only the lead byte is passed, so the byte that broke the sequence is decoded afresh: E2 41
      // gives one failure and then 'A'.
      ++pos;
      return std::nullopt;
    }
    value = value << 6 | (byte(pos + k) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += length;
  return value;
}

uint16_t johab_code(char32_t c) {
  if (c >= 0xAC00 && c <= 0xD7A3) {
    // Syllables run by initial, then medial, then final, with 28 finals and 21 * 28 = 588 per
    // initial. 한 is offset 10588: initial 18, medial 0, final 4, so fields 20, 3 and 5, and code
    // 0xD065.
    const unsigned s = static_cast<unsigned>(c - 0xAC00);
    const unsigned t = s % 28;
    return johab(s / 588 + 2, kMedialField[(s / 28) % 21], t == 0 ? kFinalFill : final_field(t));
  }
  if (c >= 0x3131 && c <= 0x314E) {
    const CompatConsonant& k = kCompatConsonants[c - 0x3131];
    // A consonant that can open a syllable is coded as a lone initial, even if it can also close
    // one: ㄱ becomes 0x8841, while the cluster ㄳ becomes the lone final 0x8444.
    if (k.initial >= 0) return johab(static_cast<unsigned>(k.initial) + 2, kMedialFill, kFinalFill);
    return johab(kInitialFill, kMedialFill, final_field(k.final));
  }
  if (c >= 0x314F && c <= 0x3163) return johab(kInitialFill, kMedialField[c - 0x314F], kFinalFill);
  // Lead byte 0xD4 would put 21 in the initial field, one above the highest a syllable uses, so
  // symbols and syllables cannot collide.
  if (const auto trail = symbol_trail(c)) return static_cast<uint16_t>(kSymbolLead << 8 | *trail);
  return 0;
}

JohabText utf8_to_johab(std::string_view utf8) {
  JohabText out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> c = decode_utf8(utf8, pos);
    if (c && *c < 0x80) {
      out.bytes.push_back(static_cast<char>(*c));
      continue;
    }
    // 0 can stand for failure because every real code has bit 15 set.
    uint16_t code = c ? johab_code(*c) : 0;
    if (code == 0) {
      code = kReplacementCode;
      ++out.replaced;
    }
    // Lead byte first, the order in which print_text_by joins them. The lead is at least 0x80,
    // which is how it is told from ASCII.
    out.bytes.push_back(static_cast<char>(code >> 8));
    out.bytes.push_back(static_cast<char>(code & 0xFF));
  }
  return out;
}

}  // namespace lib
