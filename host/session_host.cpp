// Fan-out of frames, keys, sound and events for one run.
#include "host/session_host.h"

#include <iostream>

#include "platform/machine.h"

namespace host {

namespace {
// A program that looks at its keyboard more often than this in one frame is waiting for a key.
constexpr int kBusyLooksPerFrame = 64;
}  // namespace

SessionHost::SessionHost(Frontend* frontend, KeyScript script, const std::string& trace_path, uint64_t frame_limit)
    : frontend_(frontend), typing_(std::move(script)), trace_(trace_path), frame_limit_(frame_limit) {}

void SessionHost::attach(pc::Machine& machine, bool keep_last_picture) {
  machine.set_host(this);
  keep_last_picture_ = keep_last_picture;
  demand_pictures(machine);
}

void SessionHost::demand_pictures(pc::Machine& machine) const {
  const bool every_frame = !listeners_.empty() || (frontend_ && frontend_->recording());
  machine.set_picture_demand({.every_frame = every_frame, .last_before_text_mode = keep_last_picture_});
}

namespace {
void put(std::ostream& out, std::string_view bytes) {
  for (const char character : bytes)
    if (character != '\r') out.put(character);  // DOS ends lines with CR LF
}
}  // namespace

void SessionHost::deliver(const pc::Frame& frame) {
  for (auto& listener : listeners_) listener(frame);
}

// Bells into the trace as bell lines, the program's tones as tone lines once they end.
void SessionHost::hear(const pc::HostTurn& turn) {
  for (int i = 0; i < turn.beeps; ++i) {
    trace_.bell(i < turn.beeps - turn.keyboard_beeps ? BellSource::kProgram : BellSource::kKeyboard);
  }
  for (const pc::SpeakerChange& change : turn.speaker) {
    if (change.bell) continue;
    if (tone_) trace_.tone(tone_->hz, tone_->at, change.at);
    tone_.reset();
    if (change.hz > 0) tone_ = change;
  }
  if (turn.speaker.empty()) return;
  for (auto& listener : speaker_listeners_) listener(turn.speaker);
  if (frontend_) frontend_->sound(turn.speaker);
}

void SessionHost::take_turn(pc::Machine& machine, pc::HostTurn& turn) {
  put(std::cout, turn.console);
  put(std::cerr, turn.errors);
  hear(turn);
  frames_ += turn.frames_started;
  if (frame_limit_ > 0 && frames_ >= frame_limit_ && !limit_reached_) {
    limit_reached_ = true;  // once: after the end the host still lets the PC set its text mode
    machine.request_termination();
  }
  if (!frontend_) {
    const bool acted = typing_.take_turn(machine, turn);
    if (idle_.turn(machine, turn, typing_.finished(), acted)) machine.request_termination();
    return;
  }
  show(machine, turn);
}

void SessionHost::show(pc::Machine& machine, pc::HostTurn& turn) {
  const bool frontend_records = frontend_->recording();
  for (const pc::Frame& picture : turn.pictures) {
    deliver(picture);
    if (frontend_records) frontend_->record(picture);
  }
  if (turn.frames_started > 0) {
    frontend_->show(machine.picture());
    looks_this_frame_ = 0;
  }
  frontend_->poll(machine);
  // A recording started or ended at the window: every frame's picture from the next frame on, or no more.
  if (frontend_->recording() != frontend_records) demand_pictures(machine);
  // A key script types into the window's PC at the same points as headless; the player's keys join in.
  typing_.take_turn(machine, turn);
  if (turn.reason == pc::WaitReason::kKeyboard && ++looks_this_frame_ > kBusyLooksPerFrame) {
    // An idle window need not spin: the program polls again at the next frame, so the window wakes at
    // most once a frame (70 times a second), which is also as often as its picture can change. A program
    // that looks a few times a frame (a game asking for its keys) is not held.
    turn.idle_wait = machine.display().next_frame_time() - turn.now;
  }
}

void SessionHost::finish(int status, pc::Nanoseconds end) {
  if (tone_) trace_.tone(tone_->hz, tone_->at, end);
  tone_.reset();
  trace_.end(status);
}

}  // namespace host
