// Palettes: the table of the caller's two palette buffers, moving a whole palette between a buffer and
// the DAC, and a brightened or darkened copy of buffer 0 in buffer 1.
// A palette buffer is 768 bytes: 256 colours of red, green, blue, 0 to 63 each.
#pragma once
#include <cstdint>

#include "runtime/kinds.h"

namespace lib {

// Keeps the addresses of the caller's two palette buffers; nothing is read or written.
void PalSetBuffers(FarBuffer buffer0, FarBuffer buffer1);
// Loads all 256 DAC colours from palette buffer n (0 or 1) through the BIOS; takes effect at once,
// without waiting for the display.
void PalApply(uint16_t n);
// Reads all 256 DAC colours into palette buffer n (0 or 1) through the BIOS.
void PalCapture(uint16_t n);
// Writes into buffer 1 each component of buffer 0 plus `delta` (limited to -63..63), kept within 0..63.
// Buffer 0 and the DAC are left as they are: PalApply(1) shows the result.
void PalShift(int16_t delta);

inline constexpr uint16_t kPaletteBytes = 768;  // 256 colours of red, green, blue, 6 bits each

// Ours: the address of palette buffer n. Only the lowest bit of n chooses: the table has two entries.
FarBuffer palette_buffer(uint16_t n);

}  // namespace lib
