// Browser key events to PC keystrokes.
#include "web/browser_keys.h"

#include "platform/keyboard.h"
#include "platform/us_keyboard.h"

namespace web {

namespace {

using Kind = pc::UsKey::Kind;

// The one printable ASCII character a key types, if it types one (its key name is then that character).
std::optional<char> typed_character(std::string_view key) {
  if (key.size() != 1 || static_cast<uint8_t>(key[0]) < 0x20 || static_cast<uint8_t>(key[0]) > 0x7E) return std::nullopt;
  return key[0];
}

// Keys whose keystroke depends on their place alone: Enter and the other control keys, the grey keys,
// the function keys, and the keypad with Num Lock off (it then types no digit).
std::optional<uint16_t> place_keystroke(const pc::UsKey& at, std::string_view key, KeyModifiers modifiers) {
  switch (at.kind) {
    case Kind::kControl:
      if (at.plain == '\t' && modifiers.shift) return pc::extended_keystroke(at.scan);  // Shift+Tab
      return pc::keystroke(at.scan, static_cast<uint8_t>(at.plain));
    case Kind::kGrey:
    case Kind::kFunction:
      return pc::extended_keystroke(at.scan);
    case Kind::kKeypadMove:
      if (!typed_character(key)) return pc::extended_keystroke(at.scan);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<uint16_t> browser_keystroke(std::string_view code, std::string_view key, KeyModifiers modifiers) {
  if (modifiers.alt) return std::nullopt;
  const pc::UsKey* at = pc::us_key_named(code);
  if (at) {
    if (const auto keystroke = place_keystroke(*at, key, modifiers)) return keystroke;
    // Control with a letter has a character on the PC: 1 for A to 26 for Z.
    if (modifiers.ctrl && at->kind == Kind::kTyping && at->plain >= 'a' && at->plain <= 'z') {
      return pc::keystroke(at->scan, static_cast<uint8_t>(1 + at->plain - 'a'));
    }
  }
  if (modifiers.ctrl) return std::nullopt;
  const auto character = typed_character(key);
  if (!character) return std::nullopt;
  if (at && at->kind != Kind::kGrey && at->kind != Kind::kFunction) {
    return pc::keystroke(at->scan, static_cast<uint8_t>(*character));
  }
  return pc::character_keystroke(*character);  // no place given: the US key that types it
}

}  // namespace web
