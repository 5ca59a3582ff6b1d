// A sprite frame from an indexed PNG picture, shared by mcstool's from-png and load_sprite_pictures.
#pragma once
#include <cstdint>
#include <string>

#include "helpers/frame_file.h"
#include "support/png.h"

namespace lib {

// The picture's indices as the frame's pixels; an index whose palette entry is fully transparent, and
// index 255, become the transparent colour. Throws korvath::Error naming `name` for a picture that is
// not indexed or larger than a frame (its pixels and header must fit a sprite set's 65,534 bytes).
FrameImage frame_from_png(const support::PngImage& image, const std::string& name, int16_t x_offset,
                          int16_t y_offset);

}  // namespace lib
