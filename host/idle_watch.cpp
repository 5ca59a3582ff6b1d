// Watching for a program that waits for a key and nothing else.
#include "host/idle_watch.h"

#include <algorithm>

#include "platform/machine.h"

namespace host {

namespace {
bool same_picture(const pc::Frame& a, const pc::Frame& b) {
  return a.graphics == b.graphics && a.pixels == b.pixels && a.palette == b.palette;
}
}  // namespace

bool IdleWatch::picture_changed(pc::Machine& machine, const pc::HostTurn& turn) const {
  if (!turn.pictures.empty()) {
    return std::any_of(turn.pictures.begin(), turn.pictures.end(),
                       [this](const pc::Frame& frame) { return !same_picture(frame, idle_picture_); });
  }
  return turn.frames_started > 0 && !same_picture(machine.picture(), idle_picture_);
}

// The bell is not the program's doing but the PC's answer to it; its tone does not count.
bool IdleWatch::something_happened(pc::Machine& machine, const pc::HostTurn& turn) const {
  const bool tone = std::any_of(turn.speaker.begin(), turn.speaker.end(), [](const pc::SpeakerChange& c) { return !c.bell; });
  const bool page_coming = machine.vga().crtc().start_address() != machine.display().latched_start();
  return tone || page_coming || !turn.console.empty() || !turn.errors.empty() || !machine.keyboard().empty() ||
         (idle_since_ && picture_changed(machine, turn));
}

void IdleWatch::deliver_held(std::optional<pc::Nanoseconds> until) {
  for (const auto& [number, time] : held_) {
    if (until && time > *until) break;
    pc::Frame frame = idle_picture_;
    frame.number = number;
    frame.time = time;
    deliver_(frame);
  }
  held_.clear();
}

bool IdleWatch::turn(pc::Machine& machine, const pc::HostTurn& turn, bool script_done, bool script_acted) {
  if (ended_) return false;
  const bool busy = script_acted || something_happened(machine, turn);
  if (idle_since_ && !busy) {
    for (const pc::Frame& frame : turn.pictures) held_.emplace_back(frame.number, frame.time);
    if (turn.reason != pc::WaitReason::kKeyboard || turn.now - *idle_since_ < kIdleTime) return false;
    // The end, as of when it began: the last picture keeps the time on screen its pacing gives it.
    const std::optional<pc::Nanoseconds> release = machine.pacing_release_time();
    deliver_held(release ? release : std::optional<pc::Nanoseconds>(-1));
    ended_ = true;
    return true;
  }
  deliver_held(std::nullopt);
  for (const pc::Frame& frame : turn.pictures) deliver_(frame);
  idle_since_.reset();
  if (!busy && script_done && turn.reason == pc::WaitReason::kKeyboard) {
    idle_since_ = turn.now;
    idle_picture_ = machine.picture();
  }
  return false;
}

}  // namespace host
