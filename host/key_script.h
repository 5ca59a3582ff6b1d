// The key script of a headless run: one character a key, braces naming the extended keys.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// Keystrokes as the BIOS buffer holds them. Throws korvath::Error naming a bad {Key}.
std::vector<uint16_t> parse_key_script(std::string_view script);

}  // namespace host
