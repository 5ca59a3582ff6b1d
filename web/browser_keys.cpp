// Browser key names to PC keystrokes.
#include "web/browser_keys.h"

#include <array>
#include <utility>

#include "platform/keyboard.h"

namespace web {

namespace {

// Keys that type a control character: the US key table knows their scan codes.
std::optional<char> control_character(std::string_view key) {
  if (key == "Enter") return '\r';
  if (key == "Escape") return '\x1B';
  if (key == "Backspace") return '\b';
  if (key == "Tab") return '\t';
  return std::nullopt;
}

// The grey keys, the function keys and the keypad with Num Lock off ("Clear" is its 5): code 0 and the scan code.
std::optional<uint8_t> extended_scan_code(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, uint8_t>, 11> kNamed = {{
      {"ArrowUp", pc::scan::kUp}, {"ArrowDown", pc::scan::kDown}, {"ArrowLeft", pc::scan::kLeft},
      {"ArrowRight", pc::scan::kRight}, {"Home", pc::scan::kHome}, {"End", pc::scan::kEnd},
      {"PageUp", pc::scan::kPgUp}, {"PageDown", pc::scan::kPgDn}, {"Insert", pc::scan::kIns},
      {"Delete", pc::scan::kDel}, {"Clear", pc::scan::kCentre}}};
  for (const auto& [name, scan] : kNamed) {
    if (key == name) return scan;
  }
  // F1 to F10; F11 and F12 came with the enhanced keyboard and have no keystroke of this kind.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int number = 0;
    for (const char digit : key.substr(1)) {
      if (digit < '0' || digit > '9') return std::nullopt;
      number = number * 10 + (digit - '0');
    }
    if (number >= 1 && number <= 10) return static_cast<uint8_t>(pc::scan::kF1 + number - 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint16_t> browser_keystroke(std::string_view key, KeyModifiers modifiers) {
  if (modifiers.alt) return std::nullopt;
  if (const auto scan = extended_scan_code(key)) return pc::extended_keystroke(*scan);
  if (const auto control = control_character(key)) {
    if (*control == '\t' && modifiers.shift) return pc::extended_keystroke(pc::character_keystroke('\t') >> 8);
    return pc::character_keystroke(*control);
  }
  // One character, in ASCII (the demo's PC has no code page for others); the key name of a
  // character key is the character itself.
  if (key.size() != 1 || static_cast<uint8_t>(key[0]) < 0x20 || static_cast<uint8_t>(key[0]) > 0x7E) {
    return std::nullopt;
  }
  const char character = key[0];
  if (modifiers.ctrl) {
    const char lower = (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
    if (lower < 'a' || lower > 'z') return std::nullopt;
    const auto scan = static_cast<uint8_t>(pc::character_keystroke(lower) >> 8);
    return pc::keystroke(scan, static_cast<uint8_t>(1 + lower - 'a'));
  }
  return pc::character_keystroke(character);
}

}  // namespace web
