// A FrameHeader, the 16 bytes in front of a sprite set's frames: eight little-endian words, read the same
// way by SprDraw from PC memory and by the frame-file codec from a file's bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lib {

struct FrameHeader {
  uint16_t pixel_offset = 0;  // of the frame's first pixel row, from the start of the set's data
  int16_t width = 0, height = 0;
  int16_t x_offset = 0, y_offset = 0, mirrored_x_offset = 0;
  int16_t natural_facing = 0;  // 0 or 1; a set facing the other way draws the frame mirrored
  uint16_t reserved = 0;
};

inline constexpr size_t kFrameHeaderBytes = 16;

// `word_at(i)` gives the header's word i, 0 to 7.
template <class WordAt>
constexpr FrameHeader decode_frame_header(WordAt word_at) {
  return {word_at(0),
          static_cast<int16_t>(word_at(1)),
          static_cast<int16_t>(word_at(2)),
          static_cast<int16_t>(word_at(3)),
          static_cast<int16_t>(word_at(4)),
          static_cast<int16_t>(word_at(5)),
          static_cast<int16_t>(word_at(6)),
          word_at(7)};
}

}  // namespace lib
