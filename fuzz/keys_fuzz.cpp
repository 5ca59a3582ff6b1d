// The key script of --keys: any text is either refused with a korvath::Error or becomes at most one
// keystroke a character; typed into a PC all at once, the keystrokes come out of the BIOS buffer in
// order up to its capacity, and the rest are dropped. The oracle is the script's printed form: the
// keystrokes written back as a script (a character as itself, '{' as "{{", an extended key by its name
// in braces, from the target's own table of the PC's scan codes) must be the script with its burst
// marks taken out, each character's scan code the US key that types it; and a plain reading of the
// script must refuse exactly what the parser refuses.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "host/key_script.h"
#include "support/error.h"

namespace {

struct Named {
  std::string_view name;
  uint8_t scan;
};
constexpr Named kExtendedKeys[] = {
    {"Left", 0x4B}, {"Right", 0x4D}, {"Up", 0x48},  {"Down", 0x50}, {"Home", 0x47}, {"End", 0x4F},
    {"PgUp", 0x49}, {"PgDn", 0x51},  {"Ins", 0x52}, {"Del", 0x53},  {"F1", 0x3B},   {"F2", 0x3C},
    {"F3", 0x3D},   {"F4", 0x3E},    {"F5", 0x3F},  {"F6", 0x40},   {"F7", 0x41},   {"F8", 0x42},
    {"F9", 0x43},   {"F10", 0x44},
};

// The US keys' rows, plain and shifted, each from its first scan code on.
struct Row {
  std::string_view plain, shifted;
  uint8_t first_scan;
};
constexpr Row kRows[] = {{"1234567890-=", "!@#$%^&*()_+", 0x02},
                         {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
                         {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
                         {"zxcvbnm,./", "ZXCVBNM<>?", 0x2C},
                         {"\\", "|", 0x2B},
                         {" ", " ", 0x39},
                         {"\r", "\r", 0x1C},
                         {"\x1B", "\x1B", 0x01},
                         {"\b", "\b", 0x0E},
                         {"\t", "\t", 0x0F}};

// The scan code of the key that types a character; 0 where no key types it alone.
uint8_t scan_typing(char c) {
  for (const Row& row : kRows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      if (const size_t at = keys.find(c); c != '\0' && at != std::string_view::npos) {
        return static_cast<uint8_t>(row.first_scan + at);
      }
    }
  }
  return 0;
}

bool known_key(std::string_view name) {
  for (const Named& key : kExtendedKeys) {
    if (key.name == name) return true;
  }
  return false;
}

// The script's keys as it writes them, its burst marks taken out; nothing for a script that cannot be
// typed at once: a brace left open, a name that is no key, a wait, a burst not opened, nested or left open.
std::optional<std::string> keys_written(std::string_view script) {
  std::string keys;
  bool in_burst = false;
  for (size_t at = 0; at < script.size(); ++at) {
    if (script[at] != '{') {
      keys += script[at];
      continue;
    }
    if (at + 1 < script.size() && script[at + 1] == '{') {
      keys += "{{";
      ++at;
      continue;
    }
    const size_t close = script.find('}', at);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view name = script.substr(at + 1, close - at - 1);
    at = close;
    if (name == "burst" || name == "/burst") {
      if (in_burst == (name == "burst")) return std::nullopt;
      in_burst = !in_burst;
    } else if (known_key(name)) {
      keys += "{" + std::string(name) + "}";
    } else {
      return std::nullopt;
    }
  }
  if (in_burst) return std::nullopt;
  return keys;
}

// Keystrokes written back as a script; a character with the wrong scan code, or an extended key the
// table does not name, is written so that it cannot match.
std::string printed(const std::vector<uint16_t>& keystrokes) {
  std::string text;
  for (const uint16_t keystroke : keystrokes) {
    const auto character = static_cast<char>(keystroke & 0xFF);
    const auto scan = static_cast<uint8_t>(keystroke >> 8);
    if (character != '\0' || scan == 0) {
      text += scan == scan_typing(character) ? (character == '{' ? std::string("{{") : std::string(1, character))
                                             : "{scan " + std::to_string(scan) + "?}";
      continue;
    }
    std::string name = "{unknown scan " + std::to_string(scan) + "}";
    for (const Named& key : kExtendedKeys) {
      if (key.scan == scan) name = "{" + std::string(key.name) + "}";
    }
    text += name;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> written = keys_written(script);
  std::optional<std::vector<uint16_t>> parsed;
  try {
    parsed = host::key_script_keystrokes(script);
  } catch (const korvath::Error&) {
  }
  fuzzing::check_agrees(std::vector<int>{parsed.has_value()}, std::vector<int>{written.has_value()},
                        "whether the script is taken");
  if (!parsed) return 0;
  const std::vector<uint16_t>& keys = *parsed;
  fuzzing::check_agrees(printed(keys), *written, "the printed form of the keystrokes");

  fuzzing::check(keys.size() <= script.size(), "more keystrokes than characters");
  for (const uint16_t key : keys) fuzzing::check((key >> 8) != 0, "a keystroke of no key of the PC keyboard");

  lib::Program prog;
  size_t taken = 0;
  for (uint16_t key : keys) taken += prog.machine.type_key(key) ? 1 : 0;
  fuzzing::check(taken == std::min<size_t>(keys.size(), 15), "the key buffer took the wrong number of keys");
  for (size_t k = 0; k < taken; ++k) {
    fuzzing::check(prog.machine.keyboard().pop() == keys[k], "a key came out of the buffer out of order");
  }
  fuzzing::check(prog.machine.keyboard().empty(), "the key buffer held more than was typed");
  return 0;
}
