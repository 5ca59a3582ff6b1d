// Reading key scripts, and typing them at the machine's turns.
#include "host/key_script.h"

#include <charconv>
#include <map>
#include <string>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "support/error.h"

namespace host {

namespace {

// The longest wait a script may ask for: ten minutes of PC time.
constexpr uint32_t kLongestWait = 10 * 60 * pc::Display::kFramesPerSecond;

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
    for (; at_ < script_.size(); ++at_) {
      const char c = script_[at_];
      if (c != '{') {
        add_key(pc::character_keystroke(c));
      } else if (at_ + 1 < script_.size() && script_[at_ + 1] == '{') {
        add_key(pc::character_keystroke('{'));
        ++at_;
      } else {
        read_braced();
      }
    }
    if (in_burst_) throw korvath::Error("a {burst} in the key script has no {/burst}");
    return std::move(steps_);
  }

 private:
  void read_braced() {
    const size_t close = script_.find('}', at_);
    if (close == std::string_view::npos) throw korvath::Error("an unclosed { in the key script");
    const std::string_view name = script_.substr(at_ + 1, close - at_ - 1);
    at_ = close;
    if (name == "burst" || name == "/burst") {
      if (in_burst_ == (name == "burst")) {
        throw korvath::Error("{" + std::string(name) + "} in the key script " +
                             (in_burst_ ? "inside a burst" : "with no {burst} before it"));
      }
      in_burst_ = !in_burst_;
      if (in_burst_) steps_.push_back({.kind = KeyStep::Kind::kBurst});
    } else if (name.rfind("wait", 0) == 0 && (name.size() == 4 || name[4] == ' ')) {
      if (in_burst_) throw korvath::Error("a {wait} in the key script inside a burst, whose keys come at once");
      steps_.push_back({.kind = KeyStep::Kind::kWait, .frames = wait_frames(name)});
    } else if (const auto found = extended_keys().find(name); found != extended_keys().end()) {
      add_key(pc::extended_keystroke(found->second));
    } else {
      throw korvath::Error("unknown key {" + std::string(name) + "} in the key script (write {{ for a brace)");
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
  size_t at_ = 0;
  bool in_burst_ = false;
  KeyScript steps_;
};

}  // namespace

KeyScript parse_key_script(std::string_view script) { return ScriptReader(script).read(); }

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
