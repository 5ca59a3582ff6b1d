// Fan-out of frames, keys and events for one run.
#include "host/session_host.h"

#include <algorithm>
#include <iostream>

#include "platform/machine.h"

namespace host {

SessionHost::SessionHost(Frontend* frontend, KeyScript script, const std::string& trace_path)
    : frontend_(frontend), typing_(std::move(script)), trace_(trace_path) {}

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

void SessionHost::take_turn(pc::Machine& machine, pc::HostTurn& turn) {
  put(std::cout, turn.console);
  put(std::cerr, turn.errors);
  for (int i = 0; i < turn.beeps; ++i) {
    trace_.bell(i < turn.beeps - turn.keyboard_beeps ? BellSource::kProgram : BellSource::kKeyboard);
    if (frontend_) frontend_->beep();
  }
  const bool frontend_records = frontend_ && frontend_->recording();
  for (const pc::Frame& picture : turn.pictures) {
    for (auto& listener : listeners_) listener(picture);
    if (frontend_records) frontend_->record(picture);
  }
  if (!frontend_) {
    type_from_script(machine, turn);
    return;
  }
  if (turn.frames_started > 0) frontend_->show(machine.picture());
  frontend_->poll(machine);
  // A recording started or ended at the window: every frame's picture from the next frame on, or no more.
  if (frontend_->recording() != frontend_records) demand_pictures(machine);
  // A key script types into the window's PC at the same points as headless; the player's keys join in.
  typing_.take_turn(machine, turn);
  if (turn.reason == pc::WaitReason::kKeyboard) {
    // An idle window need not spin: the program polls again at the next frame, so the window wakes at
    // most once a frame (70 times a second), which is also as often as its picture can change. A wait of
    // the script may end sooner, but is no reason to stop watching the window for longer.
    const pc::Nanoseconds to_next_frame = machine.display().next_frame_time() - turn.now;
    turn.idle_wait = turn.idle_wait > 0 ? std::min(turn.idle_wait, to_next_frame) : to_next_frame;
  }
}

// A headless run ends when the program waits for a key and the script has none left to give.
void SessionHost::type_from_script(pc::Machine& machine, pc::HostTurn& turn) {
  typing_.take_turn(machine, turn);
  if (turn.reason == pc::WaitReason::kKeyboard && typing_.finished() && machine.keyboard().empty()) {
    machine.request_termination();
  }
}

std::vector<uint8_t> frame_to_rgb(const pc::Frame& frame) {
  std::vector<uint8_t> rgb;
  rgb.reserve(frame.pixels.size() * 3);
  for (const uint8_t index : frame.pixels) rgb.insert(rgb.end(), frame.palette[index].begin(), frame.palette[index].end());
  return rgb;
}

}  // namespace host
