// The display timeline: 70 frames a second of PC time, each scanning out from the start address that was
// in the CRTC when the frame began; Input Status 1 follows the same beam.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/host_seam.h"
#include "platform/vga.h"

namespace pc {

class Display {
 public:
  static constexpr int64_t kFramesPerSecond = 70;
  static constexpr int kLinesPerFrame = 449;  // 400 shown, the rest vertical blanking
  static constexpr int kShownLines = 400;     // each of the 200 pixel rows is scanned twice

  explicit Display(const Vga& vga) : vga_(vga) {}

  static Nanoseconds frame_start(uint64_t frame) {
    return static_cast<Nanoseconds>(frame * 1'000'000'000ull / kFramesPerSecond);
  }
  // The first frame that starts at the given time or later.
  static uint64_t first_frame_from(Nanoseconds time) {
    if (time <= 0) return 0;
    uint64_t frame = static_cast<uint64_t>(time) * kFramesPerSecond / 1'000'000'000ull;
    while (frame_start(frame) < time) ++frame;
    return frame;
  }
  Nanoseconds next_frame_time() const { return frame_start(next_frame_); }
  // Frames begun since power-on.
  uint64_t frames_started() const { return next_frame_; }

  // Starts every frame whose start time has come: latches the start address, and renders the frame's
  // picture into `pictures` when given one. Returns the number of frames started.
  uint64_t catch_up(Nanoseconds now, std::vector<Frame>* pictures);
  // Bit 0: display disabled (horizontal or vertical blanking); bit 3: vertical retrace.
  uint8_t input_status1(Nanoseconds now) const;

  uint16_t latched_start() const { return latched_start_; }
  // PC time of the frame that first showed the current latched start address.
  Nanoseconds latched_since() const { return latched_since_; }

  void set_graphics(bool graphics) { graphics_ = graphics; }
  bool graphics() const { return graphics_; }
  // The page being shown, through the DAC, as the latest frame to start shows it.
  void render(Frame& frame) const;

 private:
  const Vga& vga_;
  uint64_t next_frame_ = 0;
  uint16_t latched_start_ = 0;
  Nanoseconds latched_since_ = 0;
  bool graphics_ = false;
};

}  // namespace pc
