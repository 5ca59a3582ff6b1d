// The palette-buffer table: the addresses of the caller's two palette buffers.
#pragma once
#include <array>

#include "platform/far_buffer.h"
#include "platform/memory.h"

namespace lib {

struct PalState {
  // Until PalSetBuffers, both entries address page 3 of video memory.
  std::array<pc::FarBuffer, 2> buffers{{{pc::kVideoSegment, 0xC000}, {pc::kVideoSegment, 0xC000}}};
};

}  // namespace lib
