// Browser key events to PC keystrokes.
#include "web/browser_keys.h"

#include "platform/us_keyboard.h"

namespace web {

namespace {

// The one printable ASCII character a key types, if it types one (its key name is then that character).
std::optional<char> typed_character(std::string_view key) {
  if (key.size() != 1 || static_cast<uint8_t>(key[0]) < 0x20 || static_cast<uint8_t>(key[0]) > 0x7E) return std::nullopt;
  return key[0];
}

}  // namespace

std::optional<uint16_t> browser_keystroke(std::string_view code, std::string_view key, KeyModifiers modifiers) {
  if (modifiers.alt) return std::nullopt;
  const std::optional<char> character = typed_character(key);
  const pc::UsKey* at = pc::us_key_named(code);
  // The keypad moves while it types no digit (Num Lock off).
  if (at) {
    if (const auto keystroke = pc::place_keystroke(*at, modifiers.shift, modifiers.ctrl, !character)) return keystroke;
  }
  if (modifiers.ctrl || !character) return std::nullopt;
  return pc::typed_keystroke(at, *character);  // with no place given, the US key that types it
}

}  // namespace web
