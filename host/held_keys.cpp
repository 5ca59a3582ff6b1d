// Script names of held keys that type nothing of their own or have no extended name, as places on the US keyboard.
#include "host/held_keys.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/us_keyboard.h"

namespace host {

namespace {

struct NamedPlace {
  std::string_view name;
  std::string_view position;  // the US table's place (browser name)
};

constexpr NamedPlace kPlaces[] = {
    {"space", "Space"},        {"enter", "Enter"},          {"esc", "Escape"},       {"tab", "Tab"},
    {"backspace", "Backspace"}, {"shift", "ShiftLeft"},     {"rshift", "ShiftRight"}, {"ctrl", "ControlLeft"},
    {"rctrl", "ControlRight"}, {"alt", "AltLeft"},          {"ralt", "AltRight"},    {"capslock", "CapsLock"},
    {"numlock", "NumLock"},    {"scrolllock", "ScrollLock"},
};

std::string lower_case(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::optional<pc::MakeCode> held_key_named(std::string_view name) {
  if (name.size() == 1) {
    const pc::UsKey* key = pc::us_key_typing(name[0]);
    if (!key) return std::nullopt;
    return pc::make_code(*key);
  }
  const std::string lower = lower_case(name);
  for (const NamedPlace& place : kPlaces) {
    if (place.name == lower) return pc::us_make_code_named(place.position);
  }
  return std::nullopt;
}

}  // namespace host
