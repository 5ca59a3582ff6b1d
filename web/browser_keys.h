// PC keystrokes for the page's key events. The browser names each key by what it types (KeyboardEvent
// key): a character goes through the PC's own US key table, so the layout and Shift decide the
// character as they do in the window; keys without a character are named ("ArrowUp", "F1").
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace web {

struct KeyModifiers {
  bool shift = false, ctrl = false, alt = false;
};

// Nothing for keys the PC has no keystroke for (a lone Shift, a character outside ASCII, Alt+key).
std::optional<uint16_t> browser_keystroke(std::string_view key, KeyModifiers modifiers);

}  // namespace web
