// Reading key scripts, and typing them at the machine's turns.
#include "host/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/us_keyboard.h"
#include "support/error.h"
#include "text/utf8_to_johab.h"

namespace host {

namespace {

// The longest wait a script may ask for: ten minutes of PC time.
constexpr uint32_t kLongestWait = 10 * 60 * pc::Display::kFramesPerSecond;

struct NamedKey {
  std::string name;
  uint8_t scan;
};

// The extended keys by the names scripts give them, in the spelling the trace uses; their scan codes
// from the US key table: the grey keys by short names of their own, F1 to F10 by the table's.
const std::vector<NamedKey>& extended_keys() {
  static const std::vector<NamedKey> keys = [] {
    static constexpr std::pair<std::string_view, std::string_view> kGreyKeys[] = {
        {"Left", "ArrowLeft"}, {"Right", "ArrowRight"}, {"Up", "ArrowUp"},   {"Down", "ArrowDown"}, {"Home", "Home"},
        {"End", "End"},        {"PgUp", "PageUp"},      {"PgDn", "PageDown"}, {"Ins", "Insert"},     {"Del", "Delete"}};
    std::vector<NamedKey> k;
    for (const auto& [script_name, table_name] : kGreyKeys) k.push_back({std::string(script_name), pc::us_key_named(table_name)->scan});
    for (int f = 1; f <= 10; ++f) {
      const std::string name = "F" + std::to_string(f);
      k.push_back({name, pc::us_key_named(name)->scan});
    }
    return k;
  }();
  return keys;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const NamedKey* extended_key_named(std::string_view name) {
  const std::string wanted = lower(name);
  for (const NamedKey& key : extended_keys())
    if (lower(key.name) == wanted) return &key;
  return nullptr;
}

// Letters to change, add or drop to turn one name into the other, case aside.
size_t edit_distance(std::string_view a, std::string_view b) {
  const std::string x = lower(a), y = lower(b);
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// The name a misspelt one most likely meant: {Lft} for {Left}, {wiat 5} for {wait 5}.
std::optional<std::string> nearest_name(std::string_view name) {
  const std::string_view word = name.substr(0, name.find(' '));
  std::vector<std::string> known{"wait", "burst", "/burst"};
  for (const NamedKey& key : extended_keys()) known.push_back(key.name);
  // More than two letters off is no near miss; between equally near names, the one that begins alike.
  std::optional<std::string> best;
  size_t best_distance = 3, best_prefix = 0;
  for (const std::string& candidate : known) {
    const size_t distance = edit_distance(word, candidate);
    const std::string a = lower(word), b = lower(candidate);
    const size_t prefix = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    const bool nearer = distance < best_distance || (distance == best_distance && prefix > best_prefix);
    if (nearer && distance < std::max<size_t>(candidate.size(), 2)) {
      best_distance = distance;
      best_prefix = prefix;
      best = candidate + (candidate == "wait" ? " N" : "");
    }
  }
  return best;
}

// 'é' (U+00E9), or U+000A alone for a character that would not show.
std::string character_named(char32_t character, std::string_view utf8) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  if (character < 0x20 || character == 0x7F) return code;
  return "'" + std::string(utf8) + "' (" + code + ")";
}

uint32_t wait_frames(std::string_view name) {
  const std::string_view count = name.substr(name.find(' ') + 1);
  uint32_t frames = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), frames);
  if (count.empty() || error != std::errc{} || end != count.data() + count.size() || frames > kLongestWait) {
    throw korvath::Error("{" + std::string(name) + "} in the key script: a wait is {wait N} with N frames from 0 to " +
                         std::to_string(kLongestWait) + " (70 a second)");
  }
  return frames;
}

// Reads the script a step at a time; keys inside a burst gather into one step.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view script) : script_(script) {}

  KeyScript read() {
    while (at_ < script_.size()) {
      if (script_[at_] == '{') {
        if (at_ + 1 < script_.size() && script_[at_ + 1] == '{') {
          add_key(pc::character_keystroke('{'));
          at_ += 2;
        } else {
          read_braced();
        }
        ++character_;
        continue;
      }
      read_character();
    }
    if (in_burst_) throw korvath::Error("a {burst} in the key script has no {/burst}");
    return std::move(steps_);
  }

 private:
  // One key for each character of the text: the PC keyboard's key that types it, or a refusal naming the
  // character and its place (counted in characters, as the user sees the script).
  void read_character() {
    const size_t start = at_;
    const std::optional<char32_t> character = lib::decode_utf8(script_, at_);
    ++character_;
    if (!character) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(script_[start])));
      throw korvath::Error("the key script is not UTF-8: byte " + std::string(byte) + " at character " +
                           std::to_string(character_));
    }
    const char ascii = *character < 0x80 ? static_cast<char>(*character) : '\0';
    if (!pc::us_key_typing(ascii)) {
      throw korvath::Error("the PC keyboard has no key for " +
                           character_named(*character, script_.substr(start, at_ - start)) + ", character " +
                           std::to_string(character_) + " of the key script");
    }
    add_key(pc::character_keystroke(ascii));
  }

  void read_braced() {
    const size_t close = script_.find('}', at_);
    if (close == std::string_view::npos) throw korvath::Error("an unclosed { in the key script");
    const std::string_view name = script_.substr(at_ + 1, close - at_ - 1);
    const std::string word = lower(name.substr(0, name.find(' ')));
    at_ = close + 1;
    if (name.size() == word.size() && (word == "burst" || word == "/burst")) {
      const bool opens = word == "burst";
      if (in_burst_ == opens) {
        throw korvath::Error("{" + std::string(name) + "} in the key script " +
                             (in_burst_ ? "inside a burst" : "with no {burst} before it"));
      }
      in_burst_ = opens;
      if (in_burst_) steps_.push_back({.kind = KeyStep::Kind::kBurst});
    } else if (word == "wait") {
      if (in_burst_) throw korvath::Error("a {wait} in the key script inside a burst, whose keys come at once");
      steps_.push_back({.kind = KeyStep::Kind::kWait, .frames = wait_frames(name)});
    } else if (const NamedKey* key = extended_key_named(name)) {
      add_key(pc::extended_keystroke(key->scan));
    } else {
      const std::optional<std::string> near = nearest_name(name);
      throw korvath::Error("unknown key {" + std::string(name) + "} in the key script" +
                           (near ? "; did you mean {" + *near + "}?" : "") + " (write {{ for a brace)");
    }
  }

  void add_key(uint16_t keystroke) {
    if (in_burst_) {
      steps_.back().keys.push_back(keystroke);
    } else {
      steps_.push_back({.kind = KeyStep::Kind::kKey, .keys = {keystroke}});
    }
  }

  std::string_view script_;
  size_t at_ = 0;         // the byte read next
  size_t character_ = 0;  // characters read so far, a braced name counting one
  bool in_burst_ = false;
  KeyScript steps_;
};

}  // namespace

KeyScript parse_key_script(std::string_view script) { return ScriptReader(script).read(); }

std::optional<std::string_view> extended_key_name(uint8_t scan_code) {
  for (const NamedKey& key : extended_keys())
    if (key.scan == scan_code) return key.name;
  return std::nullopt;
}

std::vector<uint16_t> key_script_keystrokes(std::string_view script) {
  std::vector<uint16_t> keys;
  for (const KeyStep& step : parse_key_script(script)) {
    if (step.kind == KeyStep::Kind::kWait) {
      throw korvath::Error("a {wait} in keys typed at once: a wait needs a run that plays the script in time");
    }
    keys.insert(keys.end(), step.keys.begin(), step.keys.end());
  }
  return keys;
}

// A plain key waits for the program to find its keyboard empty, a wait for its time, a burst for
// nothing; each step done lets the next one try at the same turn.
void ScriptedTyping::take_turn(pc::Machine& machine, pc::HostTurn& turn) {
  started_ = started_ || turn.reason == pc::WaitReason::kKeyboard;
  while (started_ && !finished()) {
    const KeyStep& step = script_[next_];
    switch (step.kind) {
      case KeyStep::Kind::kKey:
        if (turn.reason != pc::WaitReason::kKeyboard || !machine.keyboard().empty()) return;
        machine.type_key(step.keys.front());
        break;
      case KeyStep::Kind::kBurst:
        for (const uint16_t keystroke : step.keys) machine.type_key(keystroke);
        break;
      case KeyStep::Kind::kWait:
        if (!wait_until_) wait_until_ = turn.now + pc::Display::frame_start(step.frames);
        if (turn.now < *wait_until_) {
          if (turn.reason == pc::WaitReason::kKeyboard) turn.idle_wait = *wait_until_ - turn.now;
          return;
        }
        wait_until_.reset();
        break;
    }
    ++next_;
  }
}

}  // namespace host
