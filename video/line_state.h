// Working values of the line walker, alive during one line operation.
#pragma once
#include <cstdint>

namespace lib {

struct LineState {
  int16_t dx = 0, dy = 0;  // absolute differences
  int16_t sx = 0, sy = 0;  // step directions, +1 or -1
  uint16_t count = 0;      // pixels that differ, for the counting walk
};

}  // namespace lib
