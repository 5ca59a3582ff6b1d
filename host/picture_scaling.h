// How the 320 by 200 picture of the modelled VGA fills a window: where it lies and how each of its pixels
// becomes screen pixels. A VGA monitor showed 320 by 200 at 4:3, so its pixels were 1.2 times taller
// than wide; every mode keeps that shape as near as it can.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host_seam.h"

namespace host {

enum class Scaling {
  kSharp,    // whole factors on each axis, then a linear filter to the exact 4:3 rectangle (sharp_factors)
  kInteger,  // whole factors on each axis near 4:3, nothing filtered, borders around
  kNearest,  // the exact 4:3 rectangle, each screen pixel the source pixel under its centre
};

std::optional<Scaling> scaling_named(std::string_view name);
const char* scaling_name(Scaling scaling);

// Where the picture lies in a drawable of the given size, in its pixels.
struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};

// Screen pixels a source pixel covers across and down.
struct PixelFactors {
  int columns = 1, rows = 1;
  bool operator==(const PixelFactors&) const = default;
};

// The largest 4:3 rectangle in the drawable, centred.
PictureRect aspect_rect(int drawable_width, int drawable_height);
// The factors of the integer mode: the largest picture whose shape is within a few per cent of 4:3
// (5 by 6 gives exactly 4:3), or, where none fits, the shape nearest 4:3.
PixelFactors integer_factors(int drawable_width, int drawable_height);
// The sharp mode's whole factors before its filter: the largest that fit the picture's rectangle, and
// 2 for a picture between once and twice the PC's size, so that edges stay crisp there too.
PixelFactors sharp_factors(int picture_width, int picture_height);
PictureRect picture_rect(Scaling scaling, int drawable_width, int drawable_height);

// The window size for --scale N: pixel rows N rows high, 4:3.
PictureRect scaled_window(int scale);
// The largest scale whose window fits the given space (at least 1).
int largest_scale(int usable_width, int usable_height);

// A frame as RGB (3 bytes a pixel), every source pixel a block of the given factors.
std::vector<uint8_t> blow_up(const pc::Frame& frame, PixelFactors factors);
// The picture of a frame at the given size in a scaling mode: 3 bytes (RGB) a pixel.
std::vector<uint8_t> scale_picture(const pc::Frame& frame, Scaling scaling, int width, int height);

}  // namespace host
