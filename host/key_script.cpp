// Parsing key scripts.
#include "host/key_script.h"

#include <map>
#include <string>

#include "platform/keyboard.h"
#include "support/error.h"

namespace host {

namespace {

const std::map<std::string, uint8_t, std::less<>>& extended_keys() {
  static const std::map<std::string, uint8_t, std::less<>> keys = [] {
    std::map<std::string, uint8_t, std::less<>> k = {
        {"Left", pc::scan::kLeft}, {"Right", pc::scan::kRight}, {"Up", pc::scan::kUp},
        {"Down", pc::scan::kDown}, {"Home", pc::scan::kHome},   {"End", pc::scan::kEnd},
        {"PgUp", pc::scan::kPgUp}, {"PgDn", pc::scan::kPgDn},   {"Ins", pc::scan::kIns},
        {"Del", pc::scan::kDel}};
    for (int f = 1; f <= 10; ++f) k.emplace("F" + std::to_string(f), static_cast<uint8_t>(pc::scan::kF1 + f - 1));
    return k;
  }();
  return keys;
}

}  // namespace

std::vector<uint16_t> parse_key_script(std::string_view script) {
  std::vector<uint16_t> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c != '{') {
      keys.push_back(pc::character_keystroke(c));
      continue;
    }
    if (i + 1 < script.size() && script[i + 1] == '{') {
      keys.push_back(pc::character_keystroke('{'));
      ++i;
      continue;
    }
    const size_t close = script.find('}', i);
    if (close == std::string_view::npos) throw korvath::Error("an unclosed { in the key script");
    const std::string_view name = script.substr(i + 1, close - i - 1);
    const auto found = extended_keys().find(name);
    if (found == extended_keys().end()) {
      throw korvath::Error("unknown key {" + std::string(name) + "} in the key script (write {{ for a brace)");
    }
    keys.push_back(pc::extended_keystroke(found->second));
    i = close;
  }
  return keys;
}

}  // namespace host
