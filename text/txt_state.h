// Text renderer state: the cursor and colour of the string being drawn.
#pragma once

#include <cstdint>

namespace lib {

struct TxtState {
  int16_t cursor_x = 0;
  int16_t top_y = 0;
  uint16_t colour = 0;
};

}  // namespace lib
