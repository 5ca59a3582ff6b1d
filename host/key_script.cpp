// Reading key scripts, and typing them at the machine's turns.
#include "host/key_script.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>

#include "host/held_keys.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/us_keyboard.h"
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

// The N of a {wait N} or a {hold NAME N}: the last word of the step.
uint32_t frame_count(std::string_view step, const char* form) {
  const size_t space = step.rfind(' ');
  const std::string_view count = space == std::string_view::npos ? std::string_view() : step.substr(space + 1);
  uint32_t frames = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), frames);
  if (count.empty() || error != std::errc{} || end != count.data() + count.size() || frames > kLongestWait) {
    throw korvath::Error("{" + std::string(step) + "} in the key script: " + form + " with N frames from 0 to " +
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
      steps_.push_back({.kind = KeyStep::Kind::kWait, .frames = frame_count(name, "a wait is {wait N}")});
    } else if (name == "end" || name.starts_with("down ") || name.starts_with("up ") || name.starts_with("hold ")) {
      read_held(name);
    } else if (const auto found = extended_keys().find(name); found != extended_keys().end()) {
      add_key(pc::extended_keystroke(found->second));
    } else {
      throw korvath::Error("unknown key {" + std::string(name) + "} in the key script (write {{ for a brace)");
    }
  }

  // {end}, {down NAME}, {up NAME}, {hold NAME N}: steps in time, so none of them inside a burst.
  void read_held(std::string_view name) {
    if (in_burst_) throw korvath::Error("{" + std::string(name) + "} in the key script inside a burst, whose keys come at once");
    if (name == "end") {
      steps_.push_back({.kind = KeyStep::Kind::kEnd});
      return;
    }
    const size_t space = name.find(' ');
    const std::string_view verb = name.substr(0, space);
    std::string_view key_name = name.substr(space + 1);
    const uint32_t frames = verb == "hold" ? frame_count(name, "a hold is {hold NAME N}") : 0;
    if (verb == "hold") key_name = key_name.substr(0, key_name.rfind(' '));
    const auto key = held_key_named(key_name);
    if (!key) {
      throw korvath::Error("{" + std::string(name) + "} in the key script: no key named " + std::string(key_name) +
                           " to hold (a character, or a name such as Left, Space, Shift)");
    }
    if (verb == "up") {
      steps_.push_back({.kind = KeyStep::Kind::kUp, .held = *key});
      return;
    }
    steps_.push_back({.kind = KeyStep::Kind::kDown, .held = *key});
    if (verb != "hold") return;
    steps_.push_back({.kind = KeyStep::Kind::kWait, .frames = frames});
    steps_.push_back({.kind = KeyStep::Kind::kUp, .held = *key});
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
    if (step.kind != KeyStep::Kind::kKey && step.kind != KeyStep::Kind::kBurst) {
      throw korvath::Error("a key held or an {end} in keys typed at once: they need a run that plays the script in time");
    }
    keys.insert(keys.end(), step.keys.begin(), step.keys.end());
  }
  return keys;
}

// A wait's end, for the steps after it, when the program polled its empty keyboard all through the wait:
// they are done as at the turns of a PC that let the whole wait pass in one poll, the same turns at the
// same times as ever, so that a script plays as it always has. That PC ends such a poll a poll's cost
// after the wait's end, with a turn at every frame start on the way: one of them may come first.
struct ScriptedTyping::PolledWaitEnd {
  pc::Nanoseconds first_turn, last_turn;
  bool last = false;      // the steps have got to the last turn
  bool dropped = false;   // a key typed at the first turn fell off a full buffer
};

ScriptedTyping::PolledWaitEnd ScriptedTyping::polled_wait_end(pc::Nanoseconds wait_end) {
  const pc::Nanoseconds last = wait_end + pc::Machine::kIdleKeyboardPollCost;
  const pc::Nanoseconds frame = pc::Display::frame_start(pc::Display::first_frame_from(wait_end));
  return {std::min(frame, last), last};
}

// A plain key waits for the program to find its keyboard empty, a wait for its time, the others for
// nothing; each step done lets the next one try at the same turn. Waits do not hold the program's
// polls: a poll returns at once, and PC time passes only as the program's own polls and waits spend it.
bool ScriptedTyping::take_turn(pc::Machine& machine, pc::HostTurn& turn) {
  const bool look = turn.reason == pc::WaitReason::kKeyboard;
  started_ = started_ || look;
  if (!look) polled_through_wait_ = false;
  std::optional<PolledWaitEnd> wait_end;
  const auto now = [&] { return wait_end ? (wait_end->last ? wait_end->last_turn : wait_end->first_turn) : turn.now; };
  bool acted = false;
  while (started_ && !finished()) {
    const KeyStep& step = script_[next_];
    switch (step.kind) {
      case KeyStep::Kind::kKey:
        if (wait_end) wait_end->last = true;
        if (!look || !machine.keyboard().empty()) return finish_turn(turn, wait_end, acted);
        machine.type_key(step.keys.front());
        break;
      case KeyStep::Kind::kBurst:
        for (const uint16_t keystroke : step.keys) {
          const bool kept = machine.type_key(keystroke);
          if (wait_end && !wait_end->last && !kept) wait_end->dropped = true;
        }
        break;
      case KeyStep::Kind::kWait:
        if (!wait_until_) wait_until_ = now() + pc::Display::frame_start(step.frames);
        if (turn.now < *wait_until_) {
          polled_through_wait_ = polled_through_wait_ || look;
          return finish_turn(turn, wait_end, acted);
        }
        if (polled_through_wait_ && look) wait_end = polled_wait_end(*wait_until_);
        polled_through_wait_ = false;
        wait_until_.reset();
        break;
      case KeyStep::Kind::kDown:
        machine.press_key(step.held);
        if (const auto keystroke = pc::bios_keystroke(step.held, machine.keyboard().shift_flags())) {
          machine.type_key(*keystroke);
        }
        break;
      case KeyStep::Kind::kUp:
        machine.release_key(step.held);
        break;
      case KeyStep::Kind::kEnd:
        machine.request_termination();
        ++next_;
        return true;
    }
    acted = acted || step.kind != KeyStep::Kind::kWait;
    ++next_;
  }
  return finish_turn(turn, wait_end, acted);
}

// Keys dropped at the first of two turns beep at the second, before the program reads a key.
bool ScriptedTyping::finish_turn(pc::HostTurn& turn, const std::optional<PolledWaitEnd>& wait_end, bool acted) {
  if (wait_end && wait_end->dropped && wait_end->first_turn < wait_end->last_turn) turn.again = true;
  return acted;
}

}  // namespace host
