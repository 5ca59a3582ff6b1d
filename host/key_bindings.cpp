// Key bindings read and written by the names of the US keyboard's places.
#include "host/key_bindings.h"

#include "platform/us_keyboard.h"
#include "support/error.h"

namespace host {

namespace {

// Looks the name up in the US key table and gives its USB usage; the full binding text serves only
// the error message.
int place_named(std::string_view name, std::string_view whole) {
  const pc::UsKey* key = pc::us_key_named(name);
  if (!key) {
    throw korvath::Error("'" + std::string(name) + "' in '" + std::string(whole) +
                         "' is not a key's name (KeyA, Digit4, ArrowLeft, Numpad6, Space, ...)");
  }
  return key->usb_usage;
}

// A usage the table has no key for gives "?" instead of throwing, so any binding can be printed.
std::string_view name_of(int place) {
  const pc::UsKey* key = pc::us_key_at_usage(place);
  return key ? key->position : std::string_view("?");
}

}  // namespace

KeyBinding parse_key_binding(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    throw korvath::Error("'" + std::string(text) + "' is not KEY=KEY (KeyD=Digit6: D walks as 6 does)");
  }
  // The split is at the first '=', so KeyA=Digit4=KeyB looks up "Digit4=KeyB" as one name. Braces
  // evaluate left to right: of two bad names, the left is reported.
  return {place_named(text.substr(0, equals), text), place_named(text.substr(equals + 1), text)};
}

std::string key_binding_text(const KeyBinding& binding) {
  return std::string(name_of(binding.from)) + "=" + std::string(name_of(binding.to));
}

}  // namespace host
