// Keys held and typed, through the PC's keyboard.
#include "helpers/keys.h"

#include "platform/keyboard.h"
#include "platform/us_keyboard.h"
#include "runtime/program.h"
#include "support/error.h"

namespace lib {

namespace keys {

// Finds keys in the US key tables by place or by character and asks the current program's keyboard
// about them. The character form of key_down goes through typing, so a character without a key
// throws instead of counting as not held.
Key at(std::string_view place) {
  const auto key = pc::us_make_code_named(place);
  if (!key) throw korvath::Error("no key of the keyboard is at the place " + std::string(place));
  return *key;
}

Key typing(char character) {
  const pc::UsKey* key = pc::us_key_typing(character);
  if (!key) throw korvath::Error(std::string("no key of the keyboard types '") + character + "'");
  return pc::make_code(*key);
}

Key pad(int digit) {
  if (digit < 0 || digit > 9) throw korvath::Error("the keypad has no digit " + std::to_string(digit));
  return at("Numpad" + std::to_string(digit));
}

}  // namespace keys

bool key_down(Key key) { return machine().key_down(key); }

bool key_down(char character) { return key_down(keys::typing(character)); }

uint8_t shift_flags() { return machine().keyboard().shift_flags(); }

void forget_typed_keys() {
  // The body is empty because pop itself takes a key out; its first false result ends the loop.
  while (machine().keyboard().pop()) {
  }
}

}  // namespace lib
