// Page state and clip window of the display kernel, with their values at program start.
#pragma once
#include <cstdint>

#include "platform/memory.h"

namespace lib {

struct ClipWindow {
  int16_t x1 = 0, y1 = 0, x2 = 319, y2 = 199;
};

struct ScrState {
  uint16_t video_segment = pc::kVideoSegment;
  uint8_t draw_page = 0;
  uint16_t draw_offset = 0;
  uint8_t show_page = 0;
  uint16_t show_offset = 0;
  ClipWindow clip;
};

}  // namespace lib
