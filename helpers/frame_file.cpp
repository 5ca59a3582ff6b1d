// Encoding and decoding of frame files.
#include "helpers/frame_file.h"

#include "support/english.h"

#include <algorithm>

#include "video/frame_header.h"

namespace lib {

namespace {

// Converts a sprite set to the bytes of a frame file and back. Encoding checks every frame's size
// and the total first, then writes the prefix, the headers and the pixels in one pass; decoding
// checks the prefix and then lets each header lead to its pixels. Words are stored low byte first
// by put16 and get16, which check no bounds, so callers make sure of the room. Pixel offsets count
// from the start of the body, not of the file.
void put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t get16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// A width or height of zero or below gives 0, so such a frame must come with no pixels. Without
// the test, a negative size cast to size_t would become a huge count.
size_t pixel_count(int16_t width, int16_t height) {
  return (width > 0 && height > 0) ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
}

}  // namespace

std::vector<uint8_t> encode_sprite_file(const SpriteSetFile& file) {
  if (file.frames.empty()) throw FrameFileError("a frame file needs at least one frame");
  size_t body_size = file.frames.size() * kFrameHeaderBytes;
  for (const FrameImage& f : file.frames) {
    if (f.pixels.size() != pixel_count(f.width, f.height)) {
      throw FrameFileError("a frame of " + std::to_string(f.width) + " by " + std::to_string(f.height) +
                           " pixels holds " + std::to_string(f.pixels.size()) + " bytes");
    }
    body_size += f.pixels.size();
  }
  // This limit is what lets pixel_at be cast to 16 bits below: no offset can exceed the body size,
  // so none is cut.
  if (body_size > kMaxSpriteSetBytes) {
    throw FrameFileError("the frames take " + std::to_string(body_size) + " bytes; a sprite set holds at most " +
                         std::to_string(kMaxSpriteSetBytes));
  }
  std::vector<uint8_t> out(kFramePrefixBytes + body_size, 0);
  put16(out, 0, file.tag);
  put16(out, 2, static_cast<uint16_t>(body_size & 0xFFFF));
  put16(out, 4, static_cast<uint16_t>(body_size >> 16));
  // The first pixels follow the last header. With two frames, the first of 2 by 3 pixels, frame
  // 0's pixels start at 32 and frame 1's at 38, which is byte 44 of the file.
  size_t pixel_at = file.frames.size() * kFrameHeaderBytes;
  for (size_t i = 0; i < file.frames.size(); ++i) {
    const FrameImage& f = file.frames[i];
    const size_t h = kFramePrefixBytes + i * kFrameHeaderBytes;
    const uint16_t fields[8] = {static_cast<uint16_t>(pixel_at), static_cast<uint16_t>(f.width),
                                static_cast<uint16_t>(f.height), static_cast<uint16_t>(f.x_offset),
                                static_cast<uint16_t>(f.y_offset), static_cast<uint16_t>(f.mirrored_x_offset),
                                static_cast<uint16_t>(f.natural_facing), f.reserved};
    for (size_t k = 0; k < 8; ++k) put16(out, h + 2 * k, fields[k]);
    std::copy(f.pixels.begin(), f.pixels.end(), out.begin() + static_cast<std::ptrdiff_t>(kFramePrefixBytes + pixel_at));
    pixel_at += f.pixels.size();
  }
  return out;
}

SpriteSetFile decode_sprite_file(std::span<const uint8_t> bytes) {
  if (bytes.size() < kFramePrefixBytes) {
    throw FrameFileError("the file has " + support::counted(bytes.size(), "byte") + ", fewer than the 6-byte prefix");
  }
  SpriteSetFile file;
  file.tag = get16(bytes, 0);
  const uint32_t length = get16(bytes, 2) | (uint32_t{get16(bytes, 4)} << 16);
  // The subtraction cannot wrap, since the size was checked against the prefix above. Bytes beyond
  // the announced length are accepted and ignored.
  if (length > bytes.size() - kFramePrefixBytes) {
    throw FrameFileError("the prefix announces a body of " + std::to_string(length) + " bytes but the file holds " +
                         std::to_string(bytes.size() - kFramePrefixBytes));
  }
  if (length > kMaxSpriteSetBytes) {
    throw FrameFileError("the body of " + std::to_string(length) + " bytes is larger than a sprite set's " +
                         std::to_string(kMaxSpriteSetBytes));
  }
  const std::span<const uint8_t> body = bytes.subspan(kFramePrefixBytes, length);
  if (body.size() < kFrameHeaderBytes) throw FrameFileError("the body is too short to hold frame 0's header");
  size_t first_pixels = body.size();
  // No frame count is stored, so the lowest pixel offset seen so far marks the end of the headers.
  // If frame 0's pixels start at 32, header 1 still fits (32 <= 32) but a third would need 48, so
  // the set has two frames.
  for (size_t i = 0; (i + 1) * kFrameHeaderBytes <= std::min(first_pixels, body.size()); ++i) {
    const size_t h = i * kFrameHeaderBytes;
    const FrameHeader header = decode_frame_header([&](int word) { return get16(body, h + 2 * word); });
    const uint16_t pixel_offset = header.pixel_offset;
    FrameImage f{header.width, header.height, header.x_offset, header.y_offset, header.mirrored_x_offset,
                 header.natural_facing, header.reserved, {}};
    const size_t count = pixel_count(f.width, f.height);
    if (pixel_offset + count > body.size()) {
      throw FrameFileError("frame " + std::to_string(i) + " (" + std::to_string(f.width) + " by " +
                           std::to_string(f.height) + " at body offset " + std::to_string(pixel_offset) +
                           ") reaches past the body's " + std::to_string(body.size()) + " bytes");
    }
    // A frame without pixels must not move this limit, as its offset marks no pixel row. Taking
    // the minimum lets the rows lie in another order than their headers.
    if (count > 0) first_pixels = std::min<size_t>(first_pixels, pixel_offset);
    f.pixels.assign(body.begin() + pixel_offset, body.begin() + static_cast<std::ptrdiff_t>(pixel_offset + count));
    file.frames.push_back(std::move(f));
  }
  return file;
}

}  // namespace lib
