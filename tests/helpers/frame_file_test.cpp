// The frame file codec: the prefix and body layout it writes, the frames it reads back, and the clear
// errors for files that cannot be a sprite set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/frame_file.h"

namespace {

using namespace lib;

// Pixels count up from first and wrap past 255 through the cast, so frame(2, 4, 200) holds 200 to
// 207. A zero side gives no pixels at all, and the offsets and other fields keep their defaults.
FrameImage frame(int16_t width, int16_t height, uint8_t first) {
  FrameImage f;
  f.width = width;
  f.height = height;
  for (int i = 0; i < std::max(0, width * height); ++i) f.pixels.push_back(static_cast<uint8_t>(first + i));
  return f;
}

// Words are stored low byte first: the bytes FC FF read as 0xFFFC. The caller must know that at +
// 1 is inside the vector, since nothing is checked here.
uint16_t word_at(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The checks are not fatal, so one run reports every field that differs, not just the first.
void expect_same_frame(const FrameImage& a, const FrameImage& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.x_offset, b.x_offset);
  EXPECT_EQ(a.y_offset, b.y_offset);
  EXPECT_EQ(a.mirrored_x_offset, b.mirrored_x_offset);
  EXPECT_EQ(a.natural_facing, b.natural_facing);
  EXPECT_EQ(a.reserved, b.reserved);
  EXPECT_EQ(a.pixels, b.pixels);
}

// Frame 0 gives each header field its own value, two of them negative, so a swapped field or a
// lost sign shows. Frame 1 has a height but no width: it needs a header yet adds no rows.
SpriteSetFile three_frames() {
  SpriteSetFile file;
  file.tag = 0xC0DE;
  file.frames = {frame(3, 2, 10), frame(0, 5, 0), frame(2, 4, 200)};
  file.frames[0].x_offset = -4;
  file.frames[0].y_offset = 7;
  file.frames[0].mirrored_x_offset = -2;
  file.frames[0].natural_facing = 1;
  file.frames[0].reserved = 0xBEEF;
  // This pixel was 203; the layout test looks for the 255 at body offset 54 + 3.
  file.frames[2].pixels[3] = 255;
  return file;
}

TEST(FrameFile, WritesThePrefixTheHeadersThenTheRowsInFrameOrder) {
  const std::vector<uint8_t> bytes = encode_sprite_file(three_frames());
  // Three 16-byte headers, then 3 * 2, 0 and 2 * 4 pixels, make a body of 62 bytes and a file of
  // 68.
  const size_t body = 3 * 16 + 6 + 8;
  ASSERT_EQ(bytes.size(), 6 + body);
  EXPECT_EQ(word_at(bytes, 0), 0xC0DE);
  // The body length takes four bytes after the tag, low word first, and leaves out the prefix
  // itself.
  EXPECT_EQ(word_at(bytes, 2) | (word_at(bytes, 4) << 16), body);
  // The first word is where the frame's rows begin, counted from the start of the body: 48, just
  // after the three headers. The offsets -4 and -2 appear as 0xFFFC and 0xFFFE.
  const uint16_t header0[8] = {48, 3, 2, 0xFFFC, 7, 0xFFFE, 1, 0xBEEF};
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(word_at(bytes, 6 + 2 * k), header0[k]) << "field " << k;
  EXPECT_EQ(word_at(bytes, 6 + 16), 54);  // the empty frame points where its rows would begin
  // Frame 1 added nothing to 48 + 6, so frame 2 begins at the same place.
  EXPECT_EQ(word_at(bytes, 6 + 32), 54);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 6 + 48, bytes.begin() + 6 + 54),
            (std::vector<uint8_t>{10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(bytes[6 + 54 + 3], 255);
}

TEST(FrameFile, ReadsBackWhatItWrote) {
  const SpriteSetFile original = three_frames();
  const SpriteSetFile read = decode_sprite_file(encode_sprite_file(original));
  EXPECT_EQ(read.tag, original.tag);
  ASSERT_EQ(read.frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    expect_same_frame(read.frames[i], original.frames[i]);
  }
}

TEST(FrameFile, BytesAfterTheBodyAreNotRead) {
  std::vector<uint8_t> bytes = encode_sprite_file(three_frames());
  // The announced length stays 62, so these bytes lie beyond the body. The last frame is the one
  // compared because its rows touch them.
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
  const SpriteSetFile read = decode_sprite_file(bytes);
  ASSERT_EQ(read.frames.size(), 3u);
  expect_same_frame(read.frames[2], three_frames().frames[2]);
}

TEST(FrameFile, RejectsFilesThatCannotBeASpriteSet) {
  const std::vector<uint8_t> good = encode_sprite_file({0, {frame(4, 4, 1)}});  // 16 + 16 body bytes
  // Rewrites the length in bytes 2 to 5 of a copy, low byte first, and leaves the real size as it
  // was. A length of 33 thus disagrees with the 32 bytes present.
  const auto with_length = [&](uint32_t length) {
    std::vector<uint8_t> bytes = good;
    for (size_t i = 0; i < 4; ++i) bytes[2 + i] = static_cast<uint8_t>(length >> (8 * i));
    return bytes;
  };
  std::vector<uint8_t> rows_past_the_end = good;
  // This is the low byte of frame 0's width, the second word of its header.
  rows_past_the_end[6 + 2] = 5;  // 5 by 4 pixels from body offset 16: 36 bytes of 32
  std::vector<uint8_t> too_large = with_length(70000);
  // The file is filled out to the announced length, so it is not short and the size limit is what
  // it breaks.
  too_large.resize(6 + 70000);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {"shorter than the prefix", {1, 0, 2, 0, 0}, "fewer than the 6-byte prefix"},
      {"shorter than its body", with_length(33), "announces a body of 33 bytes but the file holds 32"},
      {"no room for a header", with_length(10), "too short to hold frame 0's header"},
      {"rows past the body", rows_past_the_end, "frame 0 (5 by 4 at body offset 16) reaches past"},
      {"larger than a sprite set", too_large, "70000 bytes is larger than a sprite set's 65534"},
  };
  // A different kind of exception would leave the loop and fail the test, so the type of the error
  // is checked as well as its words.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      decode_sprite_file(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const FrameFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(FrameFile, RefusesToWriteASetThatCannotBeRead) {
  FrameImage short_of_pixels = frame(4, 4, 1);
  short_of_pixels.pixels.pop_back();
  struct Case {
    const char* name;
    SpriteSetFile file;
    const char* message;
  };
  // The last frame has the right number of pixels: 256 * 256 and a 16-byte header make 65,552, so
  // size is the reason for refusal.
  const Case cases[] = {
      {"no frames", {}, "at least one frame"},
      {"pixels that do not match the size", {0, {short_of_pixels}}, "4 by 4 pixels holds 15 bytes"},
      {"more than a set holds", {0, {frame(256, 256, 0)}}, "65552 bytes; a sprite set holds at most 65534"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      encode_sprite_file(c.file);
      ADD_FAILURE() << "no error";
    } catch (const FrameFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
