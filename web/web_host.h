// The page as the host of the modelled PC: pictures to the page's canvas, the PC speaker to its audio,
// keys pressed, let go and typed from its key events. The program runs on the page's main thread and each wait for PC time hands the
// thread back to the browser until the wait's end or the next frame, so the page stays responsive and
// an idle demo costs little more than a look at each frame.
#pragma once
#include <array>
#include <cstdint>

#include "platform/host_seam.h"

namespace web {

class WebHost final : public pc::HostSeam {
 public:
  void take_turn(pc::Machine& machine, pc::HostTurn& turn) override;

 private:
  void take_page_keys(pc::Machine& machine);
  void show_if_changed(const pc::Frame& frame);
  void yield_until(pc::Machine& machine, pc::Nanoseconds until);

  std::array<uint8_t, pc::kScreenPixels * 4> rgba_{};  // the picture as the canvas takes it
  bool shown_any_ = false;
  pc::Frame shown_;  // the picture last handed to the page
  // The program found the keyboard empty: once the next frame shows its last page, the page hears that
  // it waits for a key.
  bool keyboard_idle_ = false;
  int looks_this_frame_ = 0;  // keyboard looks since the last frame started
  double last_yield_ms_ = 0;  // when the browser last had the thread (emscripten_get_now)
};

}  // namespace web
