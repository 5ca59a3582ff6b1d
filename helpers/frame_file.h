// The frame file (.MCS) as tools and tests see it: a 6-byte prefix (a free word, the body length) and a
// body holding one sprite set: a 16-byte FrameHeader per frame, then the pixel rows the headers point at.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/error.h"

namespace lib {

struct FrameImage {
  int16_t width = 0, height = 0;
  int16_t x_offset = 0, y_offset = 0, mirrored_x_offset = 0;
  int16_t natural_facing = 0;
  uint16_t reserved = 0;
  std::vector<uint8_t> pixels;  // width * height palette indices, top row first; 255 is transparent
};

struct SpriteSetFile {
  uint16_t tag = 0;  // the prefix's first word, which no reader interprets
  std::vector<FrameImage> frames;
};

class FrameFileError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

constexpr size_t kFramePrefixBytes = 6;
// The demo's sprite data buffer; the loader's 16-bit read count could not take more in any case.
constexpr size_t kMaxSpriteSetBytes = 65534;

// Headers of all frames first, then each frame's rows in frame order. Throws FrameFileError when the body
// would not fit the 16-bit offsets of the headers or a frame's pixels do not match its size.
std::vector<uint8_t> encode_sprite_file(const SpriteSetFile& file);
// The frames are the headers that lie before the first pixel row; every frame's rows must lie in the body,
// and the body must fit a sprite set. Throws FrameFileError otherwise.
SpriteSetFile decode_sprite_file(std::span<const uint8_t> bytes);

}  // namespace lib
