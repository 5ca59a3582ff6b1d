// One colour of the VGA's DAC, as its registers and a palette buffer hold it: three 6-bit levels.
#pragma once
#include <cstdint>

namespace pc {

struct DacColour {
  uint8_t red = 0, green = 0, blue = 0;  // 0 to 63
  friend bool operator==(const DacColour&, const DacColour&) = default;
};

}  // namespace pc
