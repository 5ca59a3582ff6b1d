// Frame starts, scan-out of the shown page, and the beam position behind Input Status 1.
#include "platform/display.h"

namespace pc {

uint64_t Display::catch_up(Nanoseconds now, std::vector<Frame>* pictures) {
  const uint64_t first = next_frame_;
  while (frame_start(next_frame_) <= now) {
    const Nanoseconds start = frame_start(next_frame_);
    const uint16_t start_address = vga_.crtc().start_address();
    if (start_address != latched_start_ || next_frame_ == 0) latched_since_ = start;
    latched_start_ = start_address;
    ++next_frame_;
    if (pictures) render(pictures->emplace_back());
  }
  return next_frame_ - first;
}

uint8_t Display::input_status1(Nanoseconds now) const {
  const Nanoseconds period = frame_start(1);
  const Nanoseconds line_time = period / kLinesPerFrame;
  const Nanoseconds into_frame = now % period;
  const int64_t line = into_frame / line_time;
  const Nanoseconds into_line = into_frame % line_time;
  const bool vertical_blank = line >= kShownLines;
  const bool horizontal_blank = into_line >= line_time * 4 / 5;  // 640 of 800 dots are shown
  const bool retrace = line >= 412 && line < 414;
  return static_cast<uint8_t>((vertical_blank || horizontal_blank ? 0x01 : 0) | (retrace ? 0x08 : 0));
}

void Display::render(Frame& frame) const {
  frame.number = next_frame_ > 0 ? next_frame_ - 1 : 0;
  frame.time = frame_start(frame.number);
  const auto& dac = vga_.dac().colours();
  for (int i = 0; i < 256; ++i) {
    frame.palette[i] = {dac_to_8bit(dac[i].red), dac_to_8bit(dac[i].green), dac_to_8bit(dac[i].blue)};
  }
  frame.graphics = graphics_;
  if (!graphics_) {
    frame.pixels.fill(0);
    frame.palette[0] = {0, 0, 0};  // text mode is not modelled: a dark screen
    return;
  }
  const Crtc& crtc = vga_.crtc();
  const uint8_t* planes[4] = {vga_.plane(0).data(), vga_.plane(1).data(), vga_.plane(2).data(),
                              vga_.plane(3).data()};
  uint8_t* out = frame.pixels.data();
  for (int y = 0; y < Frame::kHeight; ++y) {
    const uint16_t row = static_cast<uint16_t>(latched_start_ + y * kLineBytes);
    for (int column = 0; column < kLineBytes; ++column) {
      const uint16_t address = crtc.memory_address(static_cast<uint16_t>(row + column));
      *out++ = planes[0][address];
      *out++ = planes[1][address];
      *out++ = planes[2][address];
      *out++ = planes[3][address];
    }
  }
}

}  // namespace pc
