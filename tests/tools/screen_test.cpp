// mcstool screen: pictures through the library's own screen-file saver and loaders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/vga_dac.h"
#include "support/png.h"
#include "tools/mcstool/mcstool.h"

#include "file_bytes.h"
#include "tests/png_sample.h"
#include "tests/scratch_folder_test.h"
#include "tests/fixtures/pcx_encoder.h"

namespace {

namespace fs = std::filesystem;

// No two neighbouring pixels alike and no symmetry: a plane or row mix-up changes it.
uint8_t pattern(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13 + (x * y) / 5) & 0xFF); }

// Row by row, 320 x 200 = 64000 palette indexes; the tests use it both as input and as the
// expected result.
std::vector<uint8_t> picture() {
  std::vector<uint8_t> px(64000);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) px[static_cast<size_t>(y) * 320 + x] = pattern(x, y);
  }
  return px;
}

// The components start as six-bit values, so storing them in a raw screen file and widening them
// again loses nothing; the round trip below depends on it. Red takes the low six bits of i and
// green the high six, so no two entries start alike: entry 77 starts from 13, 19 and 1.
std::vector<support::Rgb> colours() {
  std::vector<support::Rgb> c(256);
  for (int i = 0; i < 256; ++i) {
    c[i] = {pc::dac_to_8bit(static_cast<uint8_t>(i % 64)), pc::dac_to_8bit(static_cast<uint8_t>(i / 4)),
            pc::dac_to_8bit(static_cast<uint8_t>((i * 5) % 64))};
  }
  return c;
}

class ScreenCommand : public ScratchFolderTest {
 protected:
  ScreenCommand() : ScratchFolderTest("mcstool-screen") {}

  // Runs the tool inside the test process and returns its exit status. Standard output is dropped;
  // the error text replaces that of the run before, so err_ must be read before the next call.
  int run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = tools::run_mcstool(args, out, err);
    err_ = err.str();
    return status;
  }

  std::string err_;
};

TEST_F(ScreenCommand, PngToRawScreenFileAndBack) {
  const fs::path png = dir_ / "in.png";
  support::write_png_indexed(png, 320, 200, picture(), colours());
  ASSERT_EQ(run({"screen", png.string(), (dir_ / "OUT.SCR").string()}), 0) << err_;

  const std::vector<uint8_t> raw = slurp(dir_ / "OUT.SCR");
  // 768 palette bytes, then four planes of 16000 bytes.
  ASSERT_EQ(raw.size(), 64768u);
  EXPECT_EQ(raw[0], 0);
  // Green of colour 77 is stored as the six-bit 19, not widened to eight bits.
  EXPECT_EQ(raw[3 * 77 + 1], 77 / 4);
  for (int y : {0, 1, 99, 199}) {
    for (int x : {0, 1, 2, 3, 4, 161, 318, 319}) {
      // Plane x % 4 holds the pixel, at 80 bytes a row: (161, 99) is at 768 + 16000 + 7920 + 40 =
      // 24728.
      EXPECT_EQ(raw[768 + (x % 4) * 16000 + y * 80 + x / 4], pattern(x, y)) << x << "," << y;
    }
  }

  ASSERT_EQ(run({"screen", (dir_ / "OUT.SCR").string(), (dir_ / "back.png").string()}), 0) << err_;
  EXPECT_EQ(slurp(dir_ / "back.png"), slurp(png));
}

// An interlaced picture comes in seven passes; every pixel of it reaches the screen file.
TEST_F(ScreenCommand, InterlacedPngToRawScreenFile) {
  PngSample interlaced{PNG_COLOR_TYPE_PALETTE, 8, true, 320, 200};
  const std::vector<uint8_t> px = picture();
  interlaced.samples.assign(px.begin(), px.end());
  interlaced.palette = colours();
  write_sample_png(dir_ / "interlaced.png", interlaced);
  ASSERT_EQ(run({"screen", (dir_ / "interlaced.png").string(), (dir_ / "OUT.SCR").string()}), 0) << err_;
  const std::vector<uint8_t> raw = slurp(dir_ / "OUT.SCR");
  ASSERT_EQ(raw.size(), 64768u);
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    // Mismatches are added up so that a broken pass gives one failure with a count, not thousands
    // of them.
    for (int x = 0; x < 320; ++x) wrong += raw[768 + (x % 4) * 16000 + y * 80 + x / 4] != pattern(x, y);
  }
  EXPECT_EQ(wrong, 0);
}

// A PCX picture of the pattern, `width` by `height` pixels, with palette byte i set to i * 3.
std::vector<uint8_t> pcx(int width, int height = 200) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(pattern(x, y));
  }
  std::vector<testing_pcx::Colour> palette(256);
  for (int i = 0; i < 256; ++i) {
    // The casts keep the low eight bits: entry 30 would be 270, 273, 276 and becomes 14, 17, 20.
    palette[i] = {static_cast<uint8_t>(i * 9), static_cast<uint8_t>(i * 9 + 3), static_cast<uint8_t>(i * 9 + 6)};
  }
  const std::string file = testing_pcx::encode(pixels, palette, width, height);
  return {file.begin(), file.end()};
}

TEST_F(ScreenCommand, PcxPictureThroughTheLibraryLoader) {
  spill(dir_ / "PIC.PCX", pcx(320));
  ASSERT_EQ(run({"screen", (dir_ / "PIC.PCX").string(), (dir_ / "pic.png").string()}), 0) << err_;
  const support::PngImage image = support::read_png(dir_ / "pic.png");
  ASSERT_TRUE(image.indexed);
  EXPECT_EQ(image.pixels, picture());
  ASSERT_EQ(image.palette.size(), 256u);
  // Component i * 3 (8 bits) is kept as its top six bits.
  EXPECT_EQ(image.palette[10][1], pc::dac_to_8bit(static_cast<uint8_t>(((31 * 3) & 0xFF) >> 2)));
}

TEST_F(ScreenCommand, RefusesWhatTheLoadersCannotTake) {
  support::write_png_indexed(dir_ / "small.png", 32, 20, std::vector<uint8_t>(640, 1), colours());
  // 768 + 16000 bytes: the length of the palette and one plane only.
  spill(dir_ / "SHORT.SCR", std::vector<uint8_t>(16768, 3));
  spill(dir_ / "WIDE.PCX", pcx(640, 100));  // as many pixels as a screen, so no larger than a screen's PCX
  const std::pair<std::string, std::string> cases[] = {
      {"small.png", "small.png is 32 by 20 pixels; a screen file holds a picture of 320 by 200"},
      {"SHORT.SCR", "SHORT.SCR: is neither a PCX picture, nor a raw screen file (64768 bytes; it has 16768), nor a PNG"},
      {"WIDE.PCX", "WIDE.PCX: is a PCX picture of 640 by 100 pixels, 8 bits in 1 plane"},
      {"GONE.SCR", "GONE.SCR: there is no such file"},
  };
  const std::vector<uint8_t> precious = {1, 2, 3};
  for (const auto& [input, message] : cases) {
    // Written afresh for each case, so the last check shows that a refused run leaves an existing
    // output as it was.
    spill(dir_ / "kept.out", precious);
    EXPECT_EQ(run({"screen", (dir_ / input).string(), (dir_ / "kept.out").string()}), 1) << input;
    // A search, since the message may have other text, such as a folder, in front of the name.
    EXPECT_NE(err_.find(message), std::string::npos) << err_;
    EXPECT_EQ(slurp(dir_ / "kept.out"), precious) << input;
  }
}

}  // namespace
