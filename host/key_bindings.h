// Keys of the player's keyboard that stand for other keys of the PC's: walking on the arrows or on A and
// D, say. A binding maps one key's place to another's, both named as the browser names the places of a
// US keyboard (KeyboardEvent.code: KeyA, Digit4, ArrowLeft, Numpad6); the bound key then gives whatever
// the PC key at the other place gives. Places are kept as USB keyboard usages, which SDL's scancodes
// also count, so the window looks a key up before it turns it into a PC keystroke.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace host {

// From the place of the key pressed to the place of the PC key it stands for.
using KeyBindings = std::map<int, int>;

struct KeyBinding {
  int from = 0, to = 0;
  bool operator==(const KeyBinding&) const = default;
};

// "KeyA=Digit4". Throws korvath::Error saying which part is not the name of a key.
KeyBinding parse_key_binding(std::string_view text);
// The same form back: "KeyA=Digit4".
std::string key_binding_text(const KeyBinding& binding);

// The place a key press counts as: its binding's, or its own.
inline int bound_place(const KeyBindings& bindings, int place) {
  const auto bound = bindings.find(place);
  return bound == bindings.end() ? place : bound->second;
}

}  // namespace host
