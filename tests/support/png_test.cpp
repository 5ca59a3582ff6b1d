// The PNG reader against pictures written straight through libpng: every colour type and bit depth,
// plain and interlaced, with and without transparency, each pixel compared with what was written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>

#include <string>

#include "support/png.h"
#include "tests/png_sample.h"
#include "tests/scratch_folder_test.h"

namespace {

// Odd sizes, so that the interlaced passes end part-way through their blocks.
constexpr int kWidth = 13, kHeight = 11;

// The value depends only on position, channel and depth, so the writer and the expected result
// agree without stored data. The mask keeps the low bit_depth bits, which every depth from 1 to 16
// can hold: pixel (1, 0) of channel 0 mixes to 40503, or 0x9E37, giving 7 at 4 bits and 55 at 8.
uint16_t sample_at(int x, int y, int channel, int bit_depth) {
  const uint32_t mixed = static_cast<uint32_t>(x * 40503 + y * 9973 + channel * 12345) ^ static_cast<uint32_t>(x * y * 77);
  return static_cast<uint16_t>(mixed & ((1u << bit_depth) - 1));
}

// An 8-bit sample of one the file holds: widened from fewer bits, rounded from 16.
uint8_t eight_bit(uint16_t v, int bit_depth) {
  // Division by 257 rounded to nearest, with both sides doubled to stay in integers: 128 gives 0,
  // 129 gives 1 and 65535 gives 255.
  if (bit_depth == 16) return static_cast<uint8_t>((2u * v + 257) / 514);
  // 255 is a multiple of the largest sample at 1, 2, 4 and 8 bits, so nothing is lost: 7 at 4 bits
  // becomes 7 * 255 / 15 = 119.
  return static_cast<uint8_t>(v * 255u / ((1u << bit_depth) - 1));
}

PngSample sample(int colour_type, int bit_depth, bool interlaced) {
  PngSample s{colour_type, bit_depth, interlaced, kWidth, kHeight};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Channels of a pixel lie side by side, rows from the top; expected_rgba steps through the
      // samples in this same order.
      for (int c = 0; c < s.channels(); ++c) s.samples.push_back(sample_at(x, y, c, bit_depth));
    }
  }
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    // One entry for each value the depth can hold, so no index from sample_at falls outside the
    // palette. The products wrap at 256: entry 100 has red 300 - 256 = 44.
    for (int i = 0; i < (1 << bit_depth); ++i) {
      s.palette.push_back({static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    }
  }
  return s;
}

// What the reader should give: RGBA, the alpha 255 where the file has none.
std::vector<uint8_t> expected_rgba(const PngSample& s) {
  std::vector<uint8_t> rgba;
  const bool grey = !(s.colour_type & PNG_COLOR_MASK_COLOR);
  for (size_t p = 0; p < s.samples.size() / s.channels(); ++p) {
    const uint16_t* v = &s.samples[p * s.channels()];
    // Alpha follows the colour channels, so this count is also its index: v[1] for grey, v[3] for
    // RGB.
    const int colours = grey ? 1 : 3;
    for (int c = 0; c < 3; ++c) rgba.push_back(eight_bit(v[grey ? 0 : c], s.bit_depth));
    uint8_t alpha = 255;
    if (s.colour_type & PNG_COLOR_MASK_ALPHA) alpha = eight_bit(v[colours], s.bit_depth);
    if (s.transparent) {
      const png_color_16& key = *s.transparent;
      // The key is matched at the file's own depth, before reduction to 8 bits. At 16 bits the
      // samples 0 and 128 both come out as 0, yet only the one equal to the key turns clear.
      const bool clear = grey ? v[0] == key.gray : v[0] == key.red && v[1] == key.green && v[2] == key.blue;
      if (clear) alpha = 0;
    }
    rgba.push_back(alpha);
  }
  return rgba;
}

class PngReader : public ScratchFolderTest {
 protected:
  PngReader() : ScratchFolderTest("png-reader") {}

  void expect_read_as_written(const PngSample& s) {
    const std::filesystem::path file = dir_ / "sample.png";
    write_sample_png(file, s);
    const support::PngImage image = support::read_png(file);
    EXPECT_EQ(image.width, s.width);
    EXPECT_EQ(image.height, s.height);
    // The two layouts are compared differently below, so a mismatch here ends this helper; the
    // caller's loop still goes on to its next picture.
    ASSERT_EQ(image.indexed, s.colour_type == PNG_COLOR_TYPE_PALETTE);
    if (!image.indexed) {
      EXPECT_EQ(image.pixels, expected_rgba(s));
      return;
    }
    // Indices are expected one to a byte and unscaled, whatever the depth; they fit, as a palette
    // picture has at most 8 bits.
    EXPECT_EQ(image.pixels, std::vector<uint8_t>(s.samples.begin(), s.samples.end()));
    EXPECT_EQ(image.palette, s.palette);
    // palette_alpha may be shorter than the palette, and entries past its end count as opaque. It
    // must not be longer, or the copy would run past this vector.
    std::vector<uint8_t> alpha(s.palette.size(), 255);
    std::copy(s.palette_alpha.begin(), s.palette_alpha.end(), alpha.begin());
    EXPECT_EQ(image.alpha, alpha);
  }
};

TEST_F(PngReader, EveryColourTypeAndDepthPlainAndInterlaced) {
  const struct {
    int colour_type;
    std::vector<int> depths;
  } kinds[] = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
               {PNG_COLOR_TYPE_RGB, {8, 16}},           {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
               {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}}};
  for (const auto& kind : kinds) {
    for (int depth : kind.depths) {
      for (bool interlaced : {false, true}) {
        // All 30 combinations go through one helper, so the trace is what tells a failure's
        // picture.
        SCOPED_TRACE("colour type " + std::to_string(kind.colour_type) + ", " + std::to_string(depth) + " bits" +
                     (interlaced ? ", interlaced" : ""));
        expect_read_as_written(sample(kind.colour_type, depth, interlaced));
      }
    }
  }
}

TEST_F(PngReader, TransparencyOfEachKind) {
  PngSample grey = sample(PNG_COLOR_TYPE_GRAY, 4, true);
  // The key is taken from the picture itself, so at least one pixel must turn clear.
  grey.transparent = png_color_16{0, 0, 0, 0, grey.samples[5]};
  PngSample rgb = sample(PNG_COLOR_TYPE_RGB, 16, false);
  // Samples 30 to 32 are the three channels of pixel 10 in the first row.
  rgb.transparent = png_color_16{0, rgb.samples[30], rgb.samples[31], rgb.samples[32], 0};
  PngSample indexed = sample(PNG_COLOR_TYPE_PALETTE, 4, true);
  // Four alphas for sixteen entries: the other twelve must be read as 255.
  indexed.palette_alpha = {0, 128, 255, 7};
  for (const PngSample* s : {&grey, &rgb, &indexed}) {
    SCOPED_TRACE("colour type " + std::to_string(s->colour_type));
    expect_read_as_written(*s);
  }
}

// A full screen's worth, interlaced, as a drawing program saves one.
TEST_F(PngReader, InterlacedScreenPicture) {
  PngSample s = sample(PNG_COLOR_TYPE_PALETTE, 8, true);
  s.width = 320, s.height = 200;
  // The samples must match the new size, so the small picture's are replaced; the palette depends
  // only on the depth and stays.
  s.samples.clear();
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) s.samples.push_back(sample_at(x, y, 0, 8));
  }
  expect_read_as_written(s);
}

// On Linux ru_maxrss is in KiB and is the process's high-water mark: it never falls, so a
// difference of two readings shows even memory already freed again.
long peak_kib() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A text chunk of 150 MB before the pixels, as a sparse file: the reader skips it without holding it,
// and reads the picture after it.
TEST_F(PngReader, ExtraChunksAreSkippedNotHeld) {
  const PngSample s = sample(PNG_COLOR_TYPE_GRAY, 8, false);
  write_sample_png(dir_ / "plain.png", s);
  std::ifstream in(dir_ / "plain.png", std::ios::binary);
  const std::string plain{std::istreambuf_iterator<char>(in), {}};
  // A chunk's type follows its four-byte length, so the chunk begins four bytes before the name.
  const size_t idat = plain.find("IDAT") - 4;
  constexpr uint32_t kTextBytes = 150u << 20;
  const std::filesystem::path file = dir_ / "big-text.png";
  {
    // The inner scope closes the stream, so the header is on disk before the file is resized.
    std::ofstream out(file, std::ios::binary);
    out << plain.substr(0, idat);
    // The length is big-endian, 0x09600000; its low two bytes are zero because the size is a
    // multiple of 65536.
    const char header[8] = {char(kTextBytes >> 24), char(kTextBytes >> 16 & 0xFF), 0, 0, 't', 'E', 'X', 't'};
    out.write(header, sizeof header);
  }
  std::filesystem::resize_file(file, idat + 8 + kTextBytes + 4);  // the text, and a checksum, all zeros
  // Append mode keeps what is there and starts after the checksum; a plain output stream would
  // empty the file.
  std::ofstream(file, std::ios::binary | std::ios::app) << plain.substr(idat);
  const long before = peak_kib();
  const support::PngImage image = support::read_png(file);
  // The limit of 64 MiB lies well below the 150 MiB of text, so a reader that held the chunk would
  // exceed it.
  EXPECT_LT(peak_kib() - before, 64 * 1024) << "KiB taken while reading";
  EXPECT_EQ(image.pixels, expected_rgba(s));
}

}  // namespace
