// UTF-8 text in the system's encoding: ASCII as itself, Hangul syllables and compatibility jamo in
// Johab, and the characters of the symbol block as lead byte 0xD4 and their trail byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lib {

// What stands in for a character that has no code here, and for each byte of malformed UTF-8:
// the solid square of the symbol block (lead 0xD4, trail 0xFE), which is plainly visible on screen.
constexpr uint16_t kReplacementCode = 0xD4FE;

struct JohabText {
  std::string bytes;      // ready to go into a TextArg
  uint32_t replaced = 0;  // characters that became kReplacementCode
};

JohabText utf8_to_johab(std::string_view utf8);

// Decodes the UTF-8 character at `pos` and advances past it; nothing (and one byte passed) for malformed
// input: a stray or missing continuation byte, an overlong form, a surrogate, a code above U+10FFFF.
std::optional<char32_t> decode_utf8(std::string_view utf8, size_t& pos);

// The Johab code of one Unicode character; 0 when there is none.
uint16_t johab_code(char32_t character);

}  // namespace lib
