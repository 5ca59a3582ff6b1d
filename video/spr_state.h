// The sprite kernel's one piece of state: where the caller's SpriteTable is.
#pragma once
#include "platform/far_buffer.h"
#include "platform/memory.h"

namespace lib {

struct SprState {
  // Until the caller hands over its table, the address is the start of page 3 of video memory.
  pc::FarBuffer table{pc::kVideoSegment, 0xC000};
};

}  // namespace lib
