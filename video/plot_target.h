// Ours, not public: where ScrPlot(x, y) lands, for the routines that plot many pixels through the
// adapter's plot door (Vga::plot_pixels) rather than one ScrPlot each.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/vga.h"
#include "runtime/state.h"
#include "video/scr.h"

namespace lib {

// The plane and the byte on the draw page that ScrPlot(x, y) writes under the display kernel's state
// `s`; nothing outside the clip window.
inline std::optional<pc::PlanePixel> plot_target(const ScrState& s, int16_t x, int16_t y) {
  const ClipWindow& clip = s.clip;
  if (x < clip.x1 || x > clip.x2 || y < clip.y1 || y > clip.y2) return std::nullopt;
  return pc::PlanePixel{static_cast<uint8_t>(x & 3), pixel_address(s.draw_offset, x, y)};
}

}  // namespace lib
