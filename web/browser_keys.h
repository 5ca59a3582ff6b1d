// PC keystrokes for the page's key events, read through the PC's US key table as the window reads it.
// The browser names a key's place (KeyboardEvent code, e.g. "Digit6") and what it types (key, e.g.
// "6", "^" or "ArrowUp"): a key that types a character gives that character with the scan code of the
// key at the same place, so the layout and Shift decide the character; the other keys give what the
// key at their place gives on a PC.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace web {

struct KeyModifiers {
  bool shift = false, ctrl = false, alt = false;
};

// Nothing for keys the PC has no keystroke for (a lone Shift, a character outside ASCII, Alt+key).
std::optional<uint16_t> browser_keystroke(std::string_view code, std::string_view key, KeyModifiers modifiers);

}  // namespace web
