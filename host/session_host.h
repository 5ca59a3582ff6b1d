// The host side of one run of a program, at the machine's turns: pictures out to the front-end and the
// recorder; keys in from the front-end or the key script; console bytes out; every event into the trace.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/key_script.h"
#include "host/trace_writer.h"
#include "platform/host_seam.h"

namespace host {

class SessionHost final : public pc::HostSeam {
 public:
  // Keys come from the script, typed at the same points with a front-end or without; without one the
  // run is headless, and when the script is used up and the program waits for a key, the run ends.
  SessionHost(Frontend* frontend, KeyScript script, const std::string& trace_path);

  // Becomes the machine's host. With a frame listener (the GIF recorder), the machine renders every
  // displayed frame; with keep_last_picture, the picture on screen when the program leaves graphics
  // mode, for Machine::last_graphics_picture().
  void attach(pc::Machine& machine, bool keep_last_picture = false);
  void add_frame_listener(std::function<void(const pc::Frame&)> listener) {
    listeners_.push_back(std::move(listener));
  }

  void take_turn(pc::Machine& machine, pc::HostTurn& turn) override;
  // The run's event log, where a program's own events (the keys it read, the frames it showed) go
  // beside the host's.
  TraceWriter& trace() { return trace_; }

  void finish(int status) { trace_.end(status); }

 private:
  void type_from_script(pc::Machine& machine, pc::HostTurn& turn);
  // Every frame's picture for the listeners and a recording front-end, none when neither wants them.
  void demand_pictures(pc::Machine& machine) const;

  Frontend* frontend_;
  ScriptedTyping typing_;
  TraceWriter trace_;
  std::vector<std::function<void(const pc::Frame&)>> listeners_;
  bool keep_last_picture_ = false;
};

// The picture of a frame as 320 by 200 RGB bytes.
std::vector<uint8_t> frame_to_rgb(const pc::Frame& frame);

}  // namespace host
