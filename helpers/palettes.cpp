// Palette helpers: the program's colours go into its palette buffers and reach the DAC only through
// PalApply and PalCapture, as a program on the system itself would do it.
#include "helpers/palettes.h"

#include <string>

#include "helpers/files.h"
#include "runtime/program.h"
#include "services/pal.h"
#include "support/english.h"
#include "support/error.h"

namespace lib {

namespace {

// Moves colours between Palette values, the two palette buffers in the PC's memory and the DAC. A
// setter checks its input, makes sure the buffers exist and then rewrites a whole buffer through
// write_buffer; fade_palette repeats that for each step and applies it. The buffer addresses and
// the block for the DAC copy are kept in the current program's state, so later calls reuse them.
constexpr uint8_t kTopLevel = 63;

// Colour i takes bytes 3i to 3i + 2 in the order red, green, blue, so colour 2 is bytes 6, 7 and
// 8. palette_from_bytes reads the same layout.
std::array<uint8_t, kPaletteBytes> palette_bytes(const Palette& palette) {
  std::array<uint8_t, kPaletteBytes> bytes;
  for (size_t i = 0; i < palette.size(); ++i) {
    bytes[3 * i] = palette[i].red;
    bytes[3 * i + 1] = palette[i].green;
    bytes[3 * i + 2] = palette[i].blue;
  }
  return bytes;
}

Palette palette_from_bytes(std::span<const uint8_t, kPaletteBytes> bytes) {
  Palette palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  return palette;
}

void check_buffer(uint16_t n) {
  if (n > 1) throw korvath::Error("there is no palette buffer " + std::to_string(n) + "; there are buffers 0 and 1");
}

// `first` is the palette index of colours[0], for the message.
void check_levels(std::span<const DacColour> colours, size_t first = 0) {
  for (size_t i = 0; i < colours.size(); ++i) {
    const DacColour& c = colours[i];
    if (c.red > kTopLevel || c.green > kTopLevel || c.blue > kTopLevel) {
      throw korvath::Error("colour " + std::to_string(first + i) + " has a level above 63 (" + std::to_string(c.red) + ", " +
                           std::to_string(c.green) + ", " + std::to_string(c.blue) + "); the DAC takes 0 to 63");
    }
  }
}

pc::FarBuffer far_palette_block(const char* what) {
  const auto block = machine().far_heap().allocate_zeroed(kPaletteBytes);
  if (!block) throw korvath::Error(std::string("the far heap has no room for ") + what);
  return *block;
}

// Written straight into the buffer: no routine waits, so the colours change as one.
void write_buffer(uint16_t n, uint16_t first, std::span<const DacColour> colours) {
  // The buffer is read first so that colours outside the range keep their values. The copy has no
  // bound of its own: the caller must have made sure that the range ends by colour 255.
  Palette whole = palette_in(n);
  std::copy(colours.begin(), colours.end(), whole.begin() + first);
  machine().memory().write_block(palette_buffer(n), palette_bytes(whole));
}

}  // namespace

void set_up_palettes() {
  Program& p = program();
  // Any difference from a fresh PalState counts as buffers already handed over, and they are kept.
  // This also makes repeated calls harmless.
  if (p.pal.buffers != PalState{}.buffers) return;
  const pc::FarBuffer buffer0 = far_palette_block("the palette buffers");
  const pc::FarBuffer buffer1 = far_palette_block("the palette buffers");
  PalSetBuffers(buffer0, buffer1);
}

std::optional<std::string> palette_file_fault(std::span<const uint8_t> bytes) {
  if (bytes.size() != kPaletteBytes) {
    return "it has " + support::counted(bytes.size(), "byte") + ", not the " + std::to_string(kPaletteBytes) +
           " of a palette file";
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] > kTopLevel) {
      return "byte " + std::to_string(i) + " is " + std::to_string(bytes[i]) + ", above the 6-bit range 0 to 63";
    }
  }
  return std::nullopt;
}

void load_palette(uint16_t n, std::string_view name) {
  check_buffer(n);
  const std::vector<uint8_t> bytes = read_file(name);
  if (const std::optional<std::string> fault = palette_file_fault(bytes)) {
    throw korvath::Error(std::string(name), "is not a palette file: " + *fault);
  }
  // Comes after the file's checks, so a bad file takes no far heap. Those checks also guarantee
  // the exact 768 bytes that the fixed-size span below requires.
  set_up_palettes();
  write_buffer(n, 0, palette_from_bytes(std::span<const uint8_t, kPaletteBytes>(bytes.data(), kPaletteBytes)));
}

void set_colour(uint16_t n, uint8_t index, DacColour colour) { set_colours(n, index, std::span(&colour, 1)); }

void set_colours(uint16_t n, uint16_t first, std::span<const DacColour> colours) {
  check_buffer(n);
  // The sum is made in size_t and cannot wrap at 16 bits. Six colours from colour 250 end at 256
  // and pass; seven are refused.
  if (first + colours.size() > Palette{}.size()) {
    throw korvath::Error(std::to_string(colours.size()) + " colours from colour " + std::to_string(first) +
                         " run past colour 255");
  }
  check_levels(colours, first);
  set_up_palettes();
  write_buffer(n, first, colours);
}

void set_palette(uint16_t n, const Palette& palette) { set_colours(n, 0, palette); }

Palette palette_in(uint16_t n) {
  check_buffer(n);
  set_up_palettes();
  std::array<uint8_t, kPaletteBytes> bytes;
  machine().memory().read_block(palette_buffer(n), bytes);
  return palette_from_bytes(bytes);
}

// PalCapture reads into a table entry, so the helpers' buffer stands in for buffer 0 for the one call.
Palette read_dac() {
  set_up_palettes();
  Program& p = program();
  // Taken on the first call only, then kept for later ones.
  if (!p.helpers.dac_copy) p.helpers.dac_copy = far_palette_block("a copy of the DAC");
  // Saved after set_up_palettes, so that there are real buffers to put back once PalCapture is
  // done.
  const std::array<pc::FarBuffer, 2> buffers = p.pal.buffers;
  PalSetBuffers(*p.helpers.dac_copy, buffers[1]);
  PalCapture(0);
  PalSetBuffers(buffers[0], buffers[1]);
  std::array<uint8_t, kPaletteBytes> bytes;
  p.machine.memory().read_block(*p.helpers.dac_copy, bytes);
  return palette_from_bytes(bytes);
}

Palette blend_palettes(const Palette& from, const Palette& to, uint16_t k, uint16_t steps) {
  // Also catches steps = 0, which would otherwise divide by zero below.
  if (k >= steps) return to;
  auto level = [&](uint8_t a, uint8_t b) {
    // Adding half of steps before dividing rounds to the nearest level: from 0 to 63, step 1 of 4
    // gives (0 + 63 + 2) / 4 = 16. Weighting both ends keeps the sum free of negative values when
    // a level falls: from 63 to 0 the same step gives (189 + 0 + 2) / 4 = 47.
    return static_cast<uint8_t>((uint32_t{a} * (steps - k) + uint32_t{b} * k + steps / 2) / steps);
  };
  Palette blend;
  for (size_t i = 0; i < blend.size(); ++i) {
    blend[i] = {level(from[i].red, to[i].red), level(from[i].green, to[i].green), level(from[i].blue, to[i].blue)};
  }
  return blend;
}

void fade_palette(const Palette& from, const Palette& to, uint16_t steps, uint16_t frames_per_step) {
  if (steps == 0 || frames_per_step == 0) throw korvath::Error("a fade takes at least one step of one frame");
  // Both ends are checked before the first PalApply, so a bad `to` cannot stop a fade halfway.
  // Each blend lies between the two ends, so its levels stay within 63 too.
  check_levels(from);
  check_levels(to);
  set_palette(1, from);
  PalApply(1);
  for (uint16_t k = 1; k <= steps; ++k) {
    // The wait comes before the change, so `from` gets its own time on screen. Ten steps of 2
    // frames wait 20 frames in all, and the function returns right after `to` is applied.
    for (uint16_t f = 0; f < frames_per_step; ++f) machine().wait_for_next_frame();
    set_palette(1, blend_palettes(from, to, k, steps));
    PalApply(1);
  }
}

}  // namespace lib
