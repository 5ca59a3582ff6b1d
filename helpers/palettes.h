// Palettes from the program's own data: the two palette buffers set up in one call, colours set one,
// a range or all at once, palette files read whole, the DAC read back, and a fade between any two
// palettes, each step an exact blend, one step to a displayed frame.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dac_colour.h"

namespace lib {

// One colour as the DAC and a palette buffer hold it: red, green and blue levels from 0 to 63.
using DacColour = pc::DacColour;
// The 256 colours of a palette buffer or of the DAC; a Palette{} is black all over.
using Palette = std::array<DacColour, 256>;

// Makes sure the program has its two palette buffers: when it has handed over none (PalSetBuffers),
// two of 768 bytes are taken from the far heap and handed over. Every helper below does this first.
// Throws when the far heap has no room.
void set_up_palettes();
// Reads the palette file `name` (768 bytes: 256 colours of red, green, blue, 0 to 63 each) into palette
// buffer n (0 or 1); PalApply(n) then shows it. Throws, with nothing changed, when the file does not
// exist (no empty file is left behind) or palette_file_fault finds fault with it.
void load_palette(uint16_t n, std::string_view name);
// What is wrong with the bytes of a palette file, for a message after its name: "it has 12 bytes, not
// the 768 of a palette file", "byte 5 is 200, above the 6-bit range 0 to 63"; nothing for a good one.
std::optional<std::string> palette_file_fault(std::span<const uint8_t> bytes);
// Sets colour `index` of palette buffer n (0 or 1); PalApply(n) shows it. Throws, changing nothing,
// for a level above 63.
void set_colour(uint16_t n, uint8_t index, DacColour colour);
// Sets colours first, first + 1, ... of palette buffer n (0 or 1) from `colours`. Throws, changing
// nothing, for a range that runs past colour 255 or a level above 63.
void set_colours(uint16_t n, uint16_t first, std::span<const DacColour> colours);
// Makes `palette` the whole of palette buffer n (0 or 1), as set_colours(n, 0, palette) does.
void set_palette(uint16_t n, const Palette& palette);
// Palette buffer n (0 or 1) as it holds it now.
Palette palette_in(uint16_t n);
// The colours the DAC holds now, read by PalCapture into a buffer of the helpers' own: the program's
// two buffers are left as they are.
Palette read_dac();
// Fades the DAC from `from` to `to`: `from` is applied at once, then each of `steps` steps as a
// displayed frame starts, `frames_per_step` frames apart (35 steps of one frame take half a second).
// Step k of n holds, for every level on its own, from + (to - from) * k / n rounded to the nearest
// whole level, so the last step is `to` exactly and no colour arrives before another. The steps go
// through palette buffer 1 (as PalShift's do) and PalApply(1); buffer 0 is left as it is. Throws,
// changing nothing, for 0 steps, 0 frames a step or a level above 63. Waits: the host may end the
// program there (pc::ProgramTerminated).
void fade_palette(const Palette& from, const Palette& to, uint16_t steps, uint16_t frames_per_step = 1);
// Step k of a fade of `steps` steps from `from` to `to`, as fade_palette applies it: k = 0 gives `from`,
// k = steps (or more) gives `to`.
Palette blend_palettes(const Palette& from, const Palette& to, uint16_t k, uint16_t steps);

}  // namespace lib
