// The host side of one run of a program, at the machine's turns: pictures out to the front-end and the
// recorder; keys in from the front-end or the key script; the speaker out to the front-end and whoever
// records it; console bytes out; every event into the trace.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/idle_watch.h"
#include "host/key_script.h"
#include "host/trace_writer.h"
#include "platform/host_seam.h"

namespace host {

class SessionHost final : public pc::HostSeam {
 public:
  // Keys come from the script, typed at the same points with a front-end or without (the player's keys
  // join in); without one the run is headless, and once the script is used up the run ends when the
  // program sits idle (host/idle_watch.h). With a frame limit, the run ends once that many frames have
  // been displayed, headless or not.
  SessionHost(Frontend* frontend, KeyScript script, const std::string& trace_path, uint64_t frame_limit = 0);

  // Becomes the machine's host. With a frame listener (the GIF recorder), the machine renders every
  // displayed frame; with keep_last_picture, the picture on screen when the program leaves graphics
  // mode, for Machine::last_graphics_picture().
  void attach(pc::Machine& machine, bool keep_last_picture = false);
  void add_frame_listener(std::function<void(const pc::Frame&)> listener) {
    listeners_.push_back(std::move(listener));
  }
  // Hears every change of what the speaker plays (a sound recorder).
  void add_speaker_listener(std::function<void(std::span<const pc::SpeakerChange>)> listener) {
    speaker_listeners_.push_back(std::move(listener));
  }

  void take_turn(pc::Machine& machine, pc::HostTurn& turn) override;
  // The run's event log, where a program's own events (the keys it read, the frames it showed) go
  // beside the host's.
  TraceWriter& trace() { return trace_; }

  // The end of the run at PC time `end`: a tone still sounding ends there, then the end line.
  void finish(int status, pc::Nanoseconds end);

 private:
  void hear(const pc::HostTurn& turn);
  void show(pc::Machine& machine, pc::HostTurn& turn);
  void deliver(const pc::Frame& frame);
  // Every frame's picture for the listeners and a recording front-end, none when neither wants them.
  void demand_pictures(pc::Machine& machine) const;

  Frontend* frontend_;
  ScriptedTyping typing_;
  TraceWriter trace_;
  std::vector<std::function<void(const pc::Frame&)>> listeners_;
  std::vector<std::function<void(std::span<const pc::SpeakerChange>)>> speaker_listeners_;
  IdleWatch idle_{[this](const pc::Frame& frame) { deliver(frame); }};
  std::optional<pc::SpeakerChange> tone_;  // the program's tone sounding now, for its trace line
  uint64_t frame_limit_, frames_ = 0;
  bool limit_reached_ = false;
  int looks_this_frame_ = 0;  // keyboard looks since the last frame started (the window)
  bool keep_last_picture_ = false;
};

// The picture of a frame as 320 by 200 RGB bytes.
std::vector<uint8_t> frame_to_rgb(const pc::Frame& frame);
// frame_to_rgb goes 64 pixels at a time where the processor allows; a program may ask for a pixel at a
// time (the tests do, so that both ways stay checked on a host that has the wide one).
void allow_wide_rgb(bool allowed);

}  // namespace host
