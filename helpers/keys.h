// Our helpers for the keyboard of a program that runs frame by frame: whether a key is held down now
// (any number at once), beside read_key (helpers/helpers.h), which reads the keys typed without
// waiting. A key held also types, as on a PC (and repeats while held in a window), so a program that
// only asks what is held drops its typed keys now and then (forget_typed_keys) before the buffer fills
// and the keyboard beeps.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/make_code.h"

namespace lib {

// A key of the PC keyboard, by the code it sends when it goes down.
using Key = pc::MakeCode;

namespace keys {
// The key at a place of the US key tables, by its browser name ("ArrowLeft", "KeyA", "ShiftLeft").
// Throws korvath::Error for a name the tables do not have.
Key at(std::string_view place);
inline const Key kLeft = at("ArrowLeft"), kRight = at("ArrowRight"), kUp = at("ArrowUp"),
                 kDown = at("ArrowDown");  // the grey arrows; the keypad's are pad(4) and so on
inline const Key kSpace = at("Space"), kEnter = at("Enter"), kEscape = at("Escape"), kTab = at("Tab"),
                 kBackspace = at("Backspace");
inline const Key kLeftShift = at("ShiftLeft"), kRightShift = at("ShiftRight"), kCtrl = at("ControlLeft"),
                 kAlt = at("AltLeft");
// The key of the main block that types the character (a letter in either case, a digit, a sign).
// Throws korvath::Error for a character no single key types.
Key typing(char character);
// The keypad's digit key (Num Lock decides whether it types the digit or moves).
Key pad(int digit);
}  // namespace keys

// Whether the key is down now. A look at the keyboard: the host has its turn (and on virtual time a
// look costs a microsecond), so a loop of looks sees the user's keys come and go.
bool key_down(Key key);
// Whether the key that types the character is down (keys::typing).
bool key_down(char character);
// The BIOS's shift flags (Shift, Ctrl, Alt held; the locks on): the bits of pc::bios_data::shift.
uint8_t shift_flags();

// Drops every typed key not read yet.
void forget_typed_keys();

}  // namespace lib
