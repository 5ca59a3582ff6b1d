// The US key table and its look-ups.
#include "platform/us_keyboard.h"

#include <algorithm>
#include <iterator>

#include "platform/bios_data_area.h"
#include "platform/keyboard.h"

namespace pc {

namespace {

using K = UsKey::Kind;

// Looks keys up by linear search in two constant tables and turns them into make codes or BIOS
// keystrokes. The first table holds the keys that type or move, the second the keys that are held
// or lock; a make-code look-up tries the first and then the second. Going the other way,
// bios_keystroke finds the entry for a make code, asks place_keystroke first, and picks a
// character from the shift flags only when the place alone does not decide. Nothing here changes
// after start-up, so calls may come in any order and the pointers and spans handed out stay valid.
constexpr UsKey kKeys[] = {
    {"KeyA", 4, 0x1E, K::kTyping, 'a', 'A'},
    {"KeyB", 5, 0x30, K::kTyping, 'b', 'B'},
    {"KeyC", 6, 0x2E, K::kTyping, 'c', 'C'},
    {"KeyD", 7, 0x20, K::kTyping, 'd', 'D'},
    {"KeyE", 8, 0x12, K::kTyping, 'e', 'E'},
    {"KeyF", 9, 0x21, K::kTyping, 'f', 'F'},
    {"KeyG", 10, 0x22, K::kTyping, 'g', 'G'},
    {"KeyH", 11, 0x23, K::kTyping, 'h', 'H'},
    {"KeyI", 12, 0x17, K::kTyping, 'i', 'I'},
    {"KeyJ", 13, 0x24, K::kTyping, 'j', 'J'},
    {"KeyK", 14, 0x25, K::kTyping, 'k', 'K'},
    {"KeyL", 15, 0x26, K::kTyping, 'l', 'L'},
    {"KeyM", 16, 0x32, K::kTyping, 'm', 'M'},
    {"KeyN", 17, 0x31, K::kTyping, 'n', 'N'},
    {"KeyO", 18, 0x18, K::kTyping, 'o', 'O'},
    {"KeyP", 19, 0x19, K::kTyping, 'p', 'P'},
    {"KeyQ", 20, 0x10, K::kTyping, 'q', 'Q'},
    {"KeyR", 21, 0x13, K::kTyping, 'r', 'R'},
    {"KeyS", 22, 0x1F, K::kTyping, 's', 'S'},
    {"KeyT", 23, 0x14, K::kTyping, 't', 'T'},
    {"KeyU", 24, 0x16, K::kTyping, 'u', 'U'},
    {"KeyV", 25, 0x2F, K::kTyping, 'v', 'V'},
    {"KeyW", 26, 0x11, K::kTyping, 'w', 'W'},
    {"KeyX", 27, 0x2D, K::kTyping, 'x', 'X'},
    {"KeyY", 28, 0x15, K::kTyping, 'y', 'Y'},
    {"KeyZ", 29, 0x2C, K::kTyping, 'z', 'Z'},
    {"Digit1", 30, 0x02, K::kTyping, '1', '!'},
    {"Digit2", 31, 0x03, K::kTyping, '2', '@'},
    {"Digit3", 32, 0x04, K::kTyping, '3', '#'},
    {"Digit4", 33, 0x05, K::kTyping, '4', '$'},
    {"Digit5", 34, 0x06, K::kTyping, '5', '%'},
    {"Digit6", 35, 0x07, K::kTyping, '6', '^'},
    {"Digit7", 36, 0x08, K::kTyping, '7', '&'},
    {"Digit8", 37, 0x09, K::kTyping, '8', '*'},
    {"Digit9", 38, 0x0A, K::kTyping, '9', '('},
    {"Digit0", 39, 0x0B, K::kTyping, '0', ')'},
    {"Enter", 40, 0x1C, K::kControl, '\r'},
    {"Escape", 41, 0x01, K::kControl, '\x1B'},
    {"Backspace", 42, 0x0E, K::kControl, '\b'},
    {"Tab", 43, 0x0F, K::kControl, '\t'},
    {"Space", 44, 0x39, K::kTyping, ' ', ' '},
    {"Minus", 45, 0x0C, K::kTyping, '-', '_'},
    {"Equal", 46, 0x0D, K::kTyping, '=', '+'},
    {"BracketLeft", 47, 0x1A, K::kTyping, '[', '{'},
    {"BracketRight", 48, 0x1B, K::kTyping, ']', '}'},
    {"Backslash", 49, 0x2B, K::kTyping, '\\', '|'},
    {"Semicolon", 51, 0x27, K::kTyping, ';', ':'},
    {"Quote", 52, 0x28, K::kTyping, '\'', '"'},
    {"Backquote", 53, 0x29, K::kTyping, '`', '~'},
    {"Comma", 54, 0x33, K::kTyping, ',', '<'},
    {"Period", 55, 0x34, K::kTyping, '.', '>'},
    {"Slash", 56, 0x35, K::kTyping, '/', '?'},
    {"F1", 58, 0x3B, K::kFunction},
    {"F2", 59, 0x3C, K::kFunction},
    {"F3", 60, 0x3D, K::kFunction},
    {"F4", 61, 0x3E, K::kFunction},
    {"F5", 62, 0x3F, K::kFunction},
    {"F6", 63, 0x40, K::kFunction},
    {"F7", 64, 0x41, K::kFunction},
    {"F8", 65, 0x42, K::kFunction},
    {"F9", 66, 0x43, K::kFunction},
    {"F10", 67, 0x44, K::kFunction},
    {"Insert", 73, 0x52, K::kGrey},
    {"Home", 74, 0x47, K::kGrey},
    {"PageUp", 75, 0x49, K::kGrey},
    {"Delete", 76, 0x53, K::kGrey},
    {"End", 77, 0x4F, K::kGrey},
    {"PageDown", 78, 0x51, K::kGrey},
    {"ArrowRight", 79, 0x4D, K::kGrey},
    {"ArrowLeft", 80, 0x4B, K::kGrey},
    {"ArrowDown", 81, 0x50, K::kGrey},
    {"ArrowUp", 82, 0x48, K::kGrey},
    {"NumpadDivide", 84, 0x35, K::kKeypad},
    {"NumpadMultiply", 85, 0x37, K::kKeypad},
    {"NumpadSubtract", 86, 0x4A, K::kKeypad},
    {"NumpadAdd", 87, 0x4E, K::kKeypad},
    {"NumpadEnter", 88, 0x1C, K::kControl, '\r'},
    {"Numpad1", 89, 0x4F, K::kKeypadMove},
    {"Numpad2", 90, 0x50, K::kKeypadMove},
    {"Numpad3", 91, 0x51, K::kKeypadMove},
    {"Numpad4", 92, 0x4B, K::kKeypadMove},
    {"Numpad5", 93, 0x4C, K::kKeypadMove},
    {"Numpad6", 94, 0x4D, K::kKeypadMove},
    {"Numpad7", 95, 0x47, K::kKeypadMove},
    {"Numpad8", 96, 0x48, K::kKeypadMove},
    {"Numpad9", 97, 0x49, K::kKeypadMove},
    {"Numpad0", 98, 0x52, K::kKeypadMove},
    {"NumpadDecimal", 99, 0x53, K::kKeypadMove},
    {"IntlBackslash", 100, 0x56, K::kTyping},  // the 102-key layout's extra key: no character of its own here
};

// Left and right Ctrl share scan code 0x1D, and left and right Alt share 0x38, so only the second
// member of the make code tells them apart. The two Shifts have scan codes of their own.
constexpr UsModifierKey kModifierKeys[] = {
    {"ControlLeft", 224, {0x1D}},        {"ShiftLeft", 225, {0x2A}},  {"AltLeft", 226, {0x38}},
    {"ControlRight", 228, {0x1D, true}}, {"ShiftRight", 229, {0x36}}, {"AltRight", 230, {0x38, true}},
    {"CapsLock", 57, {0x3A}},            {"NumLock", 83, {0x45}},     {"ScrollLock", 71, {0x46}},
};

// The keypad's Enter and / are grey keys too, though the table types them as their main-block twins.
bool sends_extended(const UsKey& key) {
  // Home and Numpad7 both have scan code 0x47, so the flag is what separates them. Enter and / on
  // the keypad must be named, because their kinds also cover keys that do not send it.
  return key.kind == K::kGrey || key.position == "NumpadEnter" || key.position == "NumpadDivide";
}

// The character a keypad key types with Num Lock on: its digit or point.
char keypad_digit(const UsKey& key) {
  // Only kKeypadMove keys come here, and all their positions start with "Numpad": "Numpad7" leaves
  // "7", "NumpadDecimal" leaves "Decimal". A position shorter than six characters would make
  // substr throw.
  const std::string_view name = key.position.substr(6);  // "Numpad" and the rest
  return name == "Decimal" ? '.' : name[0];
}

// The operator a keypad key types, by the name of its place.
char keypad_operator(const UsKey& key) {
  const std::string_view name = key.position.substr(6);
  // Plus is what remains, right only while NumpadAdd is the one other kKeypad key; a new operator
  // in the table needs its own test here.
  return name == "Divide" ? '/' : name == "Multiply" ? '*' : name == "Subtract" ? '-' : '+';
}

}  // namespace

MakeCode make_code(const UsKey& key) { return {key.scan, sends_extended(key)}; }

std::span<const UsModifierKey> us_modifier_keys() { return kModifierKeys; }

// The usage is compared as an int, so 300 or -1 matches nothing instead of wrapping to a real key.
// No usage stands in both tables, so the order of the searches does not affect the answer.
std::optional<MakeCode> us_make_code_at_usage(int usb_usage) {
  if (const UsKey* key = us_key_at_usage(usb_usage)) return make_code(*key);
  for (const UsModifierKey& key : kModifierKeys)
    if (key.usb_usage == usb_usage) return key.make;
  return std::nullopt;
}

std::optional<MakeCode> us_make_code_named(std::string_view position) {
  if (const UsKey* key = us_key_named(position)) return make_code(*key);
  for (const UsModifierKey& key : kModifierKeys)
    if (key.position == position) return key.make;
  return std::nullopt;
}

// The BIOS makes what the key makes by its place, or else its character under Shift and Caps Lock (the
// keypad's digits with Num Lock, its operators as they are).
std::optional<uint16_t> bios_keystroke(MakeCode code, uint8_t shift_flags) {
  namespace shift = bios_data::shift;
  // The whole make code is compared, not just the scan code: 0x35 alone is Slash, while extended
  // 0x35 is NumpadDivide. Modifiers and locks are not in this table and so end as nothing.
  const auto found = std::find_if(std::begin(kKeys), std::end(kKeys), [code](const UsKey& k) { return make_code(k) == code; });
  if (found == std::end(kKeys)) return std::nullopt;
  const UsKey& key = *found;
  const bool shifted = (shift_flags & (shift::kLeftShift | shift::kRightShift)) != 0;
  const bool ctrl = (shift_flags & shift::kCtrl) != 0;
  // Shift reverses Num Lock: the keypad moves with both off or both on, and types digits when just
  // one is on.
  const bool keypad_moves = ((shift_flags & shift::kNumLock) != 0) == shifted;
  if (const auto by_place = place_keystroke(key, shifted, ctrl, keypad_moves)) return by_place;
  switch (key.kind) {
    case K::kTyping: {
      // Ctrl with a letter has already been answered by place, so Ctrl here means a digit, a sign
      // or the space bar, which give nothing. A plain of 0 is IntlBackslash.
      if (key.plain == 0 || ctrl) return std::nullopt;
      const bool letter = key.plain >= 'a' && key.plain <= 'z';
      // Caps Lock reverses Shift for letters only: with it on, A types 'A' and Shift+A types 'a',
      // but 1 still types '1'.
      const bool upper = shifted != (letter && (shift_flags & shift::kCapsLock) != 0);
      return keystroke(key.scan, static_cast<uint8_t>(upper ? key.shifted : key.plain));
    }
    case K::kKeypad:
      return keystroke(key.scan, static_cast<uint8_t>(keypad_operator(key)));
    case K::kKeypadMove:
      // Reached only while the keypad is not moving, since place_keystroke answers the moving
      // case.
      return keystroke(key.scan, static_cast<uint8_t>(keypad_digit(key)));
    default:
      return std::nullopt;
  }
}

std::span<const UsKey> us_keys() { return kKeys; }

const UsKey* us_key_at_usage(int usb_usage) {
  for (const UsKey& key : kKeys)
    if (key.usb_usage == usb_usage) return &key;
  return nullptr;
}

const UsKey* us_key_named(std::string_view position) {
  for (const UsKey& key : kKeys)
    if (key.position == position) return &key;
  return nullptr;
}

const UsKey* us_key_typing(char character) {
  // Unused characters in the table are 0, so a search for 0 would wrongly match Enter by its empty
  // shifted field.
  if (character == 0) return nullptr;
  for (const UsKey& key : kKeys) {
    if (key.kind != K::kTyping && key.kind != K::kControl) continue;
    // The first match wins, so '\r' gives the main Enter and not NumpadEnter, which stands later
    // in the table.
    if (key.plain == character || key.shifted == character) return &key;
  }
  return nullptr;
}

std::optional<uint16_t> place_keystroke(const UsKey& key, bool shift, bool ctrl, bool keypad_moves) {
  switch (key.kind) {
    case K::kControl:
      if (key.plain == '\t' && shift) return extended_keystroke(key.scan);
      return keystroke(key.scan, static_cast<uint8_t>(key.plain));
    case K::kGrey:
    case K::kFunction:
      return extended_keystroke(key.scan);
    case K::kKeypadMove:
      if (keypad_moves) return extended_keystroke(key.scan);
      return std::nullopt;
    case K::kTyping:
      if (!ctrl || key.plain < 'a' || key.plain > 'z') return std::nullopt;
      // Ctrl+C gives 1 + 'c' - 'a' = 3, whether or not Shift is down.
      return keystroke(key.scan, static_cast<uint8_t>(1 + key.plain - 'a'));
    default:
      return std::nullopt;
  }
}

uint16_t typed_keystroke(const UsKey* key, char character) {
  // Grey and function keys carry no character, so a character arriving with one cannot use its
  // scan code. Keypad keys do keep theirs: '7' from Numpad7 goes out with 0x47, not with the 0x08
  // of Digit7.
  if (!key || key->kind == K::kGrey || key->kind == K::kFunction) return character_keystroke(character);
  return keystroke(key->scan, static_cast<uint8_t>(character));
}

}  // namespace pc
