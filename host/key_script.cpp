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

#include "host/held_keys.h"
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
  pc::MakeCode make;  // the key held, for {down NAME}
};

// The extended keys by the names scripts give them, in the spelling the trace uses; their scan codes
// from the US key table: the grey keys by short names of their own, F1 to F10 by the table's.
const std::vector<NamedKey>& extended_keys() {
  static const std::vector<NamedKey> keys = [] {
    static constexpr std::pair<std::string_view, std::string_view> kGreyKeys[] = {
        {"Left", "ArrowLeft"}, {"Right", "ArrowRight"}, {"Up", "ArrowUp"},   {"Down", "ArrowDown"}, {"Home", "Home"},
        {"End", "End"},        {"PgUp", "PageUp"},      {"PgDn", "PageDown"}, {"Ins", "Insert"},     {"Del", "Delete"}};
    std::vector<NamedKey> k;
    const auto named = [&k](std::string script_name, std::string_view table_name) {
      const pc::UsKey& key = *pc::us_key_named(table_name);
      k.push_back({std::move(script_name), key.scan, pc::make_code(key)});
    };
    for (const auto& [script_name, table_name] : kGreyKeys) named(std::string(script_name), table_name);
    for (int f = 1; f <= 10; ++f) named("F" + std::to_string(f), "F" + std::to_string(f));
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
  std::vector<std::string> known{"wait", "burst", "/burst", "down", "up", "hold", "end"};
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
  explicit ScriptReader(std::string_view script) : script_(script) {
    steps_.reserve_keys(script.size());  // no more keys than bytes: the keys' storage never moves
  }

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
      if (in_burst_) steps_.open_burst();
    } else if (word == "wait") {
      if (in_burst_) throw korvath::Error("a {wait} in the key script inside a burst, whose keys come at once");
      steps_.add_wait(frame_count(name, "a wait is {wait N}"));
    } else if (name == "end" || (name.size() > word.size() && (word == "down" || word == "up" || word == "hold"))) {
      read_held(name, word);  // {Down}, {Up} and {End} alone, and {End} in any other case, are the keys
    } else if (const NamedKey* key = extended_key_named(name)) {
      add_key(pc::extended_keystroke(key->scan));
    } else {
      const std::optional<std::string> near = nearest_name(name);
      throw korvath::Error("unknown key {" + std::string(name) + "} in the key script" +
                           (near ? "; did you mean {" + *near + "}?" : "") + " (write {{ for a brace)");
    }
  }

  // {end}, {down NAME}, {up NAME}, {hold NAME N}: steps in time, so none of them inside a burst.
  void read_held(std::string_view name, std::string_view verb) {
    if (in_burst_) throw korvath::Error("{" + std::string(name) + "} in the key script inside a burst, whose keys come at once");
    if (verb == "end") {
      steps_.add_end();
      return;
    }
    const size_t space = name.find(' ');
    std::string_view key_name = space == std::string_view::npos ? std::string_view() : name.substr(space + 1);
    const uint32_t frames = verb == "hold" ? frame_count(name, "a hold is {hold NAME N}") : 0;
    if (verb == "hold") key_name = key_name.substr(0, key_name.rfind(' '));
    const NamedKey* extended = extended_key_named(key_name);
    const auto key = extended ? std::optional(extended->make) : held_key_named(key_name);
    if (!key) {
      throw korvath::Error("{" + std::string(name) + "} in the key script: no key named " + std::string(key_name) +
                           " to hold (a character, or a name such as Left, Space, Shift)");
    }
    if (verb == "up") {
      steps_.add_held(KeyStep::Kind::kUp, *key);
      return;
    }
    steps_.add_held(KeyStep::Kind::kDown, *key);
    if (verb != "hold") return;
    steps_.add_wait(frames);
    steps_.add_held(KeyStep::Kind::kUp, *key);
  }

  void add_key(uint16_t keystroke) {
    if (in_burst_) {
      steps_.add_to_burst(keystroke);
    } else {
      steps_.add_key(keystroke);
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
  const KeyScript steps = parse_key_script(script);
  for (size_t step = 0; step < steps.size(); ++step) {
    const KeyStep::Kind kind = steps.kind(step);
    if (kind == KeyStep::Kind::kWait) {
      throw korvath::Error("a {wait} in keys typed at once: a wait needs a run that plays the script in time");
    }
    if (kind != KeyStep::Kind::kKey && kind != KeyStep::Kind::kBurst) {
      throw korvath::Error("a key held or an {end} in keys typed at once: they need a run that plays the script in time");
    }
    const std::span<const uint16_t> keystrokes = steps.keys(step);
    keys.insert(keys.end(), keystrokes.begin(), keystrokes.end());
  }
  return keys;
}

void KeyScript::add_key(uint16_t keystroke) {
  keys_.push_back(keystroke);
  ++steps_;
}

void KeyScript::add_mark(Mark mark) {
  mark.step = steps_++;
  mark.first_key = keys_.size();
  marks_.push_back(mark);
}

void KeyScript::add_to_burst(uint16_t keystroke) {
  keys_.push_back(keystroke);
  ++marks_.back().key_count;
}

const KeyScript::Mark* KeyScript::mark_at(size_t step) const {
  const auto at = std::lower_bound(marks_.begin(), marks_.end(), step, [](const Mark& m, size_t s) { return m.step < s; });
  return at != marks_.end() && at->step == step ? &*at : nullptr;
}

// A key step's keystroke follows the keys of the last mark before it and the key steps between.
size_t KeyScript::key_index(size_t step) const {
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), step, [](size_t s, const Mark& m) { return s < m.step; });
  if (after == marks_.begin()) return step;
  const Mark& last = *std::prev(after);
  return last.first_key + last.key_count + (step - last.step - 1);
}

KeyStep::Kind KeyScript::kind(size_t step) const {
  const Mark* mark = mark_at(step);
  return mark ? mark->kind : KeyStep::Kind::kKey;
}

std::span<const uint16_t> KeyScript::keys(size_t step) const {
  if (const Mark* mark = mark_at(step)) return {keys_.data() + mark->first_key, mark->key_count};
  return {keys_.data() + key_index(step), 1};
}

uint32_t KeyScript::frames(size_t step) const {
  const Mark* mark = mark_at(step);
  return mark ? mark->frames : 0;
}

pc::MakeCode KeyScript::held(size_t step) const {
  const Mark* mark = mark_at(step);
  return mark ? mark->held : pc::MakeCode{};
}

KeyStep KeyScript::operator[](size_t step) const {
  const std::span<const uint16_t> keystrokes = keys(step);
  return {kind(step), {keystrokes.begin(), keystrokes.end()}, frames(step), held(step)};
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
    const KeyStep::Kind kind = script_.kind(next_);
    switch (kind) {
      case KeyStep::Kind::kKey:
        if (wait_end) wait_end->last = true;
        if (!look || !machine.keyboard().empty()) return finish_turn(turn, wait_end, acted);
        machine.type_key(script_.keys(next_).front());
        break;
      case KeyStep::Kind::kBurst:
        for (const uint16_t keystroke : script_.keys(next_)) {
          const bool kept = machine.type_key(keystroke);
          if (wait_end && !wait_end->last && !kept) wait_end->dropped = true;
        }
        break;
      case KeyStep::Kind::kWait:
        if (!wait_until_) wait_until_ = now() + pc::Display::frame_start(script_.frames(next_));
        if (turn.now < *wait_until_) {
          polled_through_wait_ = polled_through_wait_ || look;
          return finish_turn(turn, wait_end, acted);
        }
        if (polled_through_wait_ && look) wait_end = polled_wait_end(*wait_until_);
        polled_through_wait_ = false;
        wait_until_.reset();
        break;
      case KeyStep::Kind::kDown:
        machine.press_key(script_.held(next_));
        if (const auto keystroke = pc::bios_keystroke(script_.held(next_), machine.keyboard().shift_flags())) {
          machine.type_key(*keystroke);
        }
        break;
      case KeyStep::Kind::kUp:
        machine.release_key(script_.held(next_));
        break;
      case KeyStep::Kind::kEnd:
        machine.request_termination();
        ++next_;
        return true;
    }
    acted = acted || kind != KeyStep::Kind::kWait;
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
