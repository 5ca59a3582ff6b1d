// The palette-buffer table: the addresses of the caller's two palette buffers; and the one-byte read
// buffer of the picture loader, which fills buffer 0.
#pragma once
#include <array>
#include <optional>

#include "platform/far_buffer.h"
#include "platform/memory.h"

namespace lib {

struct PalState {
  // Until PalSetBuffers, both entries address page 3 of video memory.
  std::array<pc::FarBuffer, 2> buffers{{{pc::kVideoSegment, 0xC000}, {pc::kVideoSegment, 0xC000}}};
  // A variable of the library in the program's data segment, placed there on first use: DOS reads
  // only into PC memory.
  std::optional<pc::FarBuffer> picture_byte;
};

}  // namespace lib
