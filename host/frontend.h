// What a front-end that people look at does for a run: show frames, play the speaker, and take the
// user's keys (or the end of the program) whenever the PC gives it the chance.
#pragma once
#include <span>

#include "platform/host_seam.h"  // pc::Frame, and pc::Machine declared

namespace host {

class Frontend {
 public:
  virtual ~Frontend() = default;
  // A displayed frame of the modelled PC.
  virtual void show(const pc::Frame& frame) = 0;
  // What the PC's speaker played since the last turn (its tones and the bell), oldest first.
  virtual void sound(std::span<const pc::SpeakerChange> changes) = 0;
  // Handle pending window events: press and release keys (Machine::press_key, release_key) and type them
  // (Machine::type_key), ask for the end of the program when the window closes (Machine::request_termination).
  virtual void poll(pc::Machine& machine) = 0;
  // While true, the front-end is recording of its own accord and takes every displayed frame's picture.
  virtual bool recording() const { return false; }
  virtual void record(const pc::Frame& /*frame*/) {}
};

}  // namespace host
