// Palettes: the table of the caller's two palette buffers, moving a whole palette between a buffer and
// the DAC, and a brightened or darkened copy of buffer 0 in buffer 1.
#pragma once
#include <cstdint>

#include "platform/far_buffer.h"

namespace lib {

void PalSetBuffers(pc::FarBuffer buffer0, pc::FarBuffer buffer1);
void PalApply(uint16_t n);
void PalCapture(uint16_t n);
void PalShift(int16_t delta);

inline constexpr uint16_t kPaletteBytes = 768;  // 256 colours of red, green, blue, 6 bits each

// The address of palette buffer n. Only the lowest bit of n chooses: the table has two entries.
pc::FarBuffer palette_buffer(uint16_t n);

}  // namespace lib
