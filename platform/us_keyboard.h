// The keys of a US PC keyboard, in one table for everything that turns a real key into a PC keystroke
// (the window, the web page, key scripts): where each key sits, its scan code, and what it types.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/keyboard.h"

namespace pc {

struct UsKey {
  enum class Kind : uint8_t {
    kTyping,      // types `plain`, or `shifted` with Shift
    kControl,     // Enter, Escape, Backspace, Tab: types `plain`, a control character
    kKeypad,      // the keypad's operators
    kKeypadMove,  // the keypad's digits and point: with Num Lock off they move, as the grey keys do
    kGrey,        // the arrows and the block above them: code 0 and the scan code
    kFunction,    // F1 to F10: code 0 and the scan code
  };
  std::string_view position;  // the key's place by its browser name (KeyboardEvent.code)
  uint8_t usb_usage;          // the same place as a USB keyboard usage, which SDL's scancodes also count
  uint8_t scan;               // the PC's scan code
  Kind kind;
  char plain = 0, shifted = 0;
};

std::span<const UsKey> us_keys();
// The key at a place, or nullptr for a key the PC's keyboard does not have.
const UsKey* us_key_at_usage(int usb_usage);
const UsKey* us_key_named(std::string_view position);
// The typing or control key that types an ASCII character, or nullptr when no single key does.
const UsKey* us_key_typing(char character);

// How a real key at a place of the table becomes a PC keystroke, for every host that reads real keys.
// The keystroke a key makes by its place alone, whatever the layout: the control keys (with Shift, Tab
// gives code 0), the grey and function keys and the keypad while it moves (code 0 and the scan code), and
// Ctrl with a letter (characters 1 to 26). Nothing for a key whose character decides its keystroke.
std::optional<uint16_t> place_keystroke(const UsKey& key, bool shift, bool ctrl, bool keypad_moves);
// A character typed by the key at a place (nullptr: no place known): the character with that key's scan
// code, or with the scan code of the US key that types it where the key types no character of its own.
uint16_t typed_keystroke(const UsKey* key, char character);

// The code a key of the table sends when it goes down.
MakeCode make_code(const UsKey& key);

// The keys that type nothing of their own but are pressed and held: Shift, Ctrl, Alt and the locks.
struct UsModifierKey {
  std::string_view position;  // by its browser name (KeyboardEvent.code)
  uint8_t usb_usage;          // and as a USB keyboard usage (SDL's scancodes)
  MakeCode make;
};
std::span<const UsModifierKey> us_modifier_keys();

// The make code of the key at a place, of either table; nothing for a key the PC's keyboard does not have.
std::optional<MakeCode> us_make_code_at_usage(int usb_usage);
std::optional<MakeCode> us_make_code_named(std::string_view position);

// The keystroke the BIOS puts in the type-ahead buffer when a key goes down with the shift flags given
// (Shift, Ctrl, Caps Lock and Num Lock as the bios_data::shift bits say); nothing for a key that types
// nothing (a modifier, a lock) or that the US table does not have.
std::optional<uint16_t> bios_keystroke(MakeCode key, uint8_t shift_flags);

}  // namespace pc
