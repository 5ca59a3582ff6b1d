// The key script of a run: one key for each character of the text (UTF-8; a character no key of the PC
// keyboard types is refused), braces naming the extended keys without regard to case, and two
// marks of time. A key is typed when the program finds its keyboard empty, so no key of the script is
// ever lost; {wait N} lets N PC frames (70 a second) pass before the script goes on, and the keys
// between {burst} and {/burst} are typed all at once, at the host's first turn after the script gets
// there, as a user hammering the keys while a move plays would type them: the BIOS buffer takes 15, and
// the keyboard drops each key after that with its beep. {down NAME} presses a key and holds it (it types
// what the BIOS makes of it once, as a key going down does) and {up NAME} lets it go, both at the host's
// first turn once the script gets there; {hold NAME N} is {down NAME}{wait N}{up NAME}. {end}, in lower
// case, ends the run when the script gets there ({End} in any other case is the End key, as {Down} and
// {Up} without a name after them are the arrows).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/host_seam.h"  // pc::HostTurn, and pc::Machine declared
#include "platform/make_code.h"

namespace host {

struct KeyStep {
  enum class Kind { kKey, kWait, kBurst, kDown, kUp, kEnd };
  Kind kind = Kind::kKey;
  std::vector<uint16_t> keys;  // kKey: one keystroke; kBurst: any number
  uint32_t frames = 0;         // kWait
  pc::MakeCode held{};         // kDown, kUp
};

// A script's steps, kept compact: each keystroke takes two bytes, and only the other steps (waits,
// bursts, keys held and let go, the end) a few more, so that a script of a million keys stays a few
// megabytes however long it plays.
class KeyScript {
 public:
  size_t size() const { return steps_; }
  bool empty() const { return steps_ == 0; }
  KeyStep::Kind kind(size_t step) const;
  // A key step's keystroke, or a burst's keystrokes; none for the others.
  std::span<const uint16_t> keys(size_t step) const;
  uint32_t frames(size_t step) const;     // a wait's; 0 for the others
  pc::MakeCode held(size_t step) const;  // the key of a {down} or {up}
  KeyStep operator[](size_t step) const;

  // The script as it is read, step by step.
  void reserve_keys(size_t keys) { keys_.reserve(keys); }
  void add_key(uint16_t keystroke);
  void add_wait(uint32_t frames) { add_mark({.kind = KeyStep::Kind::kWait, .frames = frames}); }
  void add_held(KeyStep::Kind down_or_up, pc::MakeCode key) { add_mark({.kind = down_or_up, .held = key}); }
  void add_end() { add_mark({.kind = KeyStep::Kind::kEnd}); }
  void open_burst() { add_mark({.kind = KeyStep::Kind::kBurst}); }
  void add_to_burst(uint16_t keystroke);  // to the burst opened last

 private:
  // A step that is no single key, and for a burst where its keys lie in keys_.
  struct Mark {
    size_t step = 0;
    KeyStep::Kind kind = KeyStep::Kind::kWait;
    uint32_t frames = 0;
    pc::MakeCode held{};
    size_t first_key = 0, key_count = 0;
  };
  void add_mark(Mark mark);
  const Mark* mark_at(size_t step) const;
  size_t key_index(size_t step) const;

  std::vector<uint16_t> keys_;  // every keystroke in order, the bursts' among them
  std::vector<Mark> marks_;     // by step
  size_t steps_ = 0;
};

// Throws korvath::Error naming what is wrong: a character the PC keyboard cannot type (with its place),
// text that is not UTF-8, an unknown {Key} (with the name it most likely meant), an unclosed brace, a
// bad {wait N}, a burst that is not closed or holds a wait or another burst, a key held that the keyboard
// does not have.
KeyScript parse_key_script(std::string_view script);

// The name of an extended key in scripts and traces ("Left", "F1"); nothing for a scan code no name has.
std::optional<std::string_view> extended_key_name(uint8_t scan_code);

// The keystrokes of a script without its marks of time, as the BIOS buffer holds them, for typing at
// once. Throws korvath::Error for a bad script, and for one with a {wait}, a key held or an {end}, which
// need a run that plays the script in time.
std::vector<uint16_t> key_script_keystrokes(std::string_view script);

// Plays a key script at the machine's turns. The script starts when the program first reads its
// keyboard, so a leading {wait N} holds what the program shows then for N frames.
class ScriptedTyping {
 public:
  explicit ScriptedTyping(KeyScript script) : script_(std::move(script)) {}

  // Types, presses and releases what is due at this turn; true when it did any of that.
  bool take_turn(pc::Machine& machine, pc::HostTurn& turn);
  // Every step has been done: the program has all the keys it will get.
  bool finished() const { return next_ >= script_.size(); }

 private:
  KeyScript script_;
  size_t next_ = 0;
  bool started_ = false;
  struct PolledWaitEnd;
  static PolledWaitEnd polled_wait_end(pc::Nanoseconds wait_end);
  static bool finish_turn(pc::HostTurn& turn, const std::optional<PolledWaitEnd>& wait_end, bool acted);

  std::optional<pc::Nanoseconds> wait_until_;  // the end of the wait in progress
  bool polled_through_wait_ = false;           // the program has done nothing but poll since the wait began
};

}  // namespace host
