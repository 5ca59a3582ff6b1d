// The keys a key script holds down ({down NAME}, {up NAME}, {hold NAME N}) by their names, beside the
// extended keys' names the script reads itself (host/key_script.h): one character for the key that types
// it, or a name of its own.
#pragma once
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace host {

// The make code of the key a script names, in any case: Space, Enter, Esc, Tab, Backspace, Shift and
// RShift, Ctrl and RCtrl, Alt and RAlt, CapsLock, NumLock, ScrollLock; or a character, whose key is the US
// key that types it. Nothing for any other name.
std::optional<pc::MakeCode> held_key_named(std::string_view name);

}  // namespace host
