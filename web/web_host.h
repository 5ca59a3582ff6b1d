// The page as the host of the modelled PC: pictures to the page's canvas, beeps to its speaker, keys
// from its key events. The program runs on the page's main thread; each of its waits yields to the
// browser (the clock's wait), so the page stays responsive and an idle demo costs almost nothing.
#pragma once
#include <array>
#include <cstdint>

#include "platform/host_seam.h"

namespace web {

class WebHost final : public pc::HostSeam {
 public:
  void present(const pc::Frame& frame) override;
  void beep() override;
  // Types the keys the page has queued; with none, lets the next frame come (a yield to the browser)
  // and tells the page that the program is waiting for a key with its picture complete.
  void keyboard_empty(pc::Machine& machine) override;
  void console_output(uint8_t character) override;
  void error_output(uint8_t character) override;

 private:
  void take_page_keys(pc::Machine& machine);
  void show_if_changed(const pc::Frame& frame);

  std::array<uint8_t, pc::Frame::kWidth * pc::Frame::kHeight * 4> rgba_{};  // the picture as the canvas takes it
  bool shown_any_ = false;
  bool shown_graphics_ = false;
  pc::Frame shown_;  // the picture last handed to the page
};

}  // namespace web
