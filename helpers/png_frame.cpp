// A sprite frame from an indexed PNG picture.
#include "helpers/png_frame.h"

#include "video/frame_header.h"
#include "video/spr.h"

namespace lib {

namespace {

// A set holding this one frame takes its header and its pixels.
constexpr size_t kMostFramePixels = kMaxSpriteSetBytes - kFrameHeaderBytes;

}  // namespace

FrameImage frame_from_png(const support::PngImage& image, const std::string& name, int16_t x_offset,
                          int16_t y_offset) {
  if (!image.indexed) throw korvath::Error(name, "is not an indexed picture (a palette of at most 256 colours)");
  // The sides are widened to size_t before multiplying, so the product is not limited to the range
  // of int.
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  // The side limits are needed besides the pixel count, because width and height are stored as
  // int16_t below: a picture of 40000 by 1 has few pixels, yet its width would not survive the
  // cast.
  if (count > kMostFramePixels || image.width > 32767 || image.height > 32767) {
    throw korvath::Error(name, "is " + std::to_string(image.width) + " by " + std::to_string(image.height) +
                                   " pixels, larger than a frame can hold (" + std::to_string(kMostFramePixels) +
                                   " pixels in all, as its file body holds at most 65534 bytes)");
  }
  FrameImage frame;
  frame.width = static_cast<int16_t>(image.width);
  frame.height = static_cast<int16_t>(image.height);
  frame.x_offset = x_offset;
  frame.y_offset = y_offset;
  frame.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t index = image.pixels[i];
    // The alpha list may be shorter than the palette; an index past its end counts as opaque and
    // is kept as it is.
    const bool clear = index < image.alpha.size() && image.alpha[index] == 0;
    frame.pixels[i] = clear ? kTransparentColour : index;
  }
  return frame;
}

}  // namespace lib
