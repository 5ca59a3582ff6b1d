// UTF-8 text in the system's encoding: ASCII as itself, Hangul syllables and compatibility jamo in
// Johab, and the characters of the symbol block as lead byte 0xD4 and their trail byte.
#pragma once

#include <cstdint>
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

// The Johab code of one Unicode character; 0 when there is none.
uint16_t johab_code(char32_t character);

}  // namespace lib
