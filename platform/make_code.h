// The code a key of the PC keyboard sends when it goes down, which names the key wherever keys are held.
#pragma once
#include <cstdint>

namespace pc {

// Its scan code, and for the grey keys of an enhanced keyboard (the arrows and the block above them, the
// right Ctrl and Alt, the keypad's Enter and /) the E0 prefix.
struct MakeCode {
  uint8_t scan = 0;
  bool extended = false;
  friend constexpr bool operator==(MakeCode, MakeCode) = default;
};

}  // namespace pc
