// What our helpers keep for a program: where they read files through, and the sprite table they made.
#pragma once
#include <optional>

#include "platform/far_buffer.h"

namespace lib {

struct HelperState {
  std::optional<pc::FarBuffer> scratch;       // in the data segment, taken on first use
  std::optional<pc::FarBuffer> sprite_table;  // when load_sprite_set had to make one
};

}  // namespace lib
