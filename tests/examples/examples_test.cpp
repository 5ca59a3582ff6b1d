// The three example programs, run headless as a user would run them, and the pictures they leave.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vga_dac.h"
#include "support/png.h"
#include "tests/host/gif_reader.h"
#include "tests/services/drive_fixture.h"
#include "tests/fixtures/pcx_encoder.h"

namespace {

namespace fs = std::filesystem;
using support::Rgb;

// The BIOS palette's colours that the drawing uses.
constexpr Rgb kBlue{0, 0, 170}, kRed{170, 0, 0}, kYellow{255, 255, 85}, kWhite{255, 255, 255};
constexpr Rgb kLightCyan{85, 255, 255};

struct Picture {
  support::PngImage png;
  Rgb at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(png.width) + size_t(x)) * 4;
    return {png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]};
  }
  // How many pixels of the rectangle x1..x2, y1..y2 (inclusive) have the colour.
  int count(int x1, int y1, int x2, int y2, Rgb colour) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += at(x, y) == colour;
    return n;
  }
};

class ExampleTest : public ::testing::Test {
 protected:
  ~ExampleTest() override { fs::remove_all(dir); }
  // The program's exit status; its standard error is kept for error_text().
  int run(const std::string& command) {
    const int status = std::system((command + " 2>" + (dir / "stderr").string()).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  Picture picture(const fs::path& png) { return {support::read_png(png)}; }
  std::string error_text() { return testing_drive::read_host(dir / "stderr"); }

  fs::path dir = testing_drive::make_temp_directory();
};

TEST_F(ExampleTest, DrawingStaysInsideItsClipWindow) {
  ASSERT_EQ(run(std::string(KORVATH_EXAMPLE_DRAWING) + " " + (dir / "drawing.png").string()), 0);
  const Picture p = picture(dir / "drawing.png");
  ASSERT_EQ(p.png.width, 320);
  // The window is x 20..299, y 28..187; the frame drawn around it lies one pixel outside. The red box,
  // the fan of lines, the outlines and the last line of text all reach past it, and stop at it.
  EXPECT_EQ(p.count(0, 28, 18, 187, kBlue), 19 * 160);    // left of the frame
  EXPECT_EQ(p.count(301, 28, 319, 187, kBlue), 19 * 160);  // right of it
  EXPECT_EQ(p.count(0, 189, 319, 199, kBlue), 320 * 11);   // below it
  EXPECT_EQ(p.count(19, 27, 300, 27, kYellow), 282);       // the frame's top edge, untouched
  EXPECT_EQ(p.at(20, 40), kRed);                           // the red box, cut at the window's left edge
  EXPECT_EQ(p.at(65, 75), kLightCyan);                     // the XOR box over red: 4 XOR 15
  EXPECT_EQ(p.at(150, 125), kYellow);                      // and over the blue ground: 1 XOR 15
  EXPECT_GT(p.count(200, 60, 255, 75, kYellow), 40);       // "Korvath"
  EXPECT_GT(p.count(200, 80, 279, 95, kWhite), 80);        // the Hangul line
  EXPECT_GT(p.count(236, 178, 299, 187, kYellow), 20);     // the cut line of text, inside the window
}

// A PCX picture of 128 blocks of colour, with its 256-colour palette.
std::string pcx_picture(std::vector<uint8_t>& pixels, std::vector<Rgb>& palette) {
  palette.resize(256);
  for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i * 2), uint8_t(255 - i * 2), uint8_t(i * 37)};
  pixels.resize(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) pixels[size_t(y) * 320 + size_t(x)] = uint8_t(x / 20 + 16 * (y / 25));
  return testing_pcx::encode(pixels, palette);
}

TEST_F(ExampleTest, PictureViewerShowsThePcxAtFullBrightnessBetweenFades) {
  std::vector<uint8_t> pixels;
  std::vector<Rgb> palette;
  testing_drive::write_host(dir / "BLOCKS.PCX", pcx_picture(pixels, palette));
  ASSERT_EQ(run(std::string(KORVATH_EXAMPLE_VIEWER) + " " + dir.string() + " BLOCKS.PCX " + (dir / "shown.png").string() +
                " " + (dir / "fade.gif").string()),
            0)
      << error_text();

  // The loader keeps 6 bits of each palette component, and the DAC widens them again.
  const Picture p = picture(dir / "shown.png");
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const Rgb& c = palette[pixels[size_t(y) * 320 + size_t(x)]];
      const Rgb expected{pc::dac_to_8bit(c[0] >> 2), pc::dac_to_8bit(c[1] >> 2), pc::dac_to_8bit(c[2] >> 2)};
      wrong += p.at(x, y) != expected;
    }
  }
  EXPECT_EQ(wrong, 0);

  // What the screen showed: from black up to the picture, and down to black again.
  const auto shown = host_test::distinct_pictures(host_test::read_gif(dir / "fade.gif"));
  auto brightness = [](const std::vector<uint8_t>& rgb) {
    long sum = 0;
    for (const uint8_t v : rgb) sum += v;
    return sum;
  };
  ASSERT_GE(shown.size(), 10u);
  size_t peak = 0;
  for (size_t k = 1; k < shown.size(); ++k) {
    if (brightness(shown[k]) > brightness(shown[peak])) peak = k;
  }
  for (size_t k = 1; k <= peak; ++k) EXPECT_GT(brightness(shown[k]), brightness(shown[k - 1])) << k;
  for (size_t k = peak + 1; k < shown.size(); ++k) EXPECT_LT(brightness(shown[k]), brightness(shown[k - 1])) << k;
  EXPECT_EQ(brightness(shown.back()), 0);
}

TEST_F(ExampleTest, PictureViewerSaysSoWhenThePictureIsMissing) {
  EXPECT_NE(run(std::string(KORVATH_EXAMPLE_VIEWER) + " " + dir.string() + " NONE.PCX " + (dir / "x.png").string()), 0);
  EXPECT_NE(error_text().find("NONE.PCX: cannot be opened: file not found"), std::string::npos) << error_text();
  EXPECT_FALSE(fs::exists(dir / "x.png"));
  EXPECT_FALSE(fs::exists(dir / "NONE.PCX"));
}

// The fighter's pixels in the part of the screen below the caption.
struct Figure {
  int left = 320, right = -1;
  std::vector<std::vector<Rgb>> rows;
};

Figure figure_of(const Picture& p) {
  const Rgb ground = p.at(319, 199);
  Figure f;
  for (int y = 40; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (p.at(x, y) != ground) f.left = std::min(f.left, x), f.right = std::max(f.right, x);
  for (int y = 40; y < 200; ++y) {
    f.rows.emplace_back();
    for (int x = f.left; x <= f.right; ++x) f.rows.back().push_back(p.at(x, y));
  }
  return f;
}

TEST_F(ExampleTest, FighterWalksBySixPixelsAStepAndTurnsTheWayHeGoes) {
  const std::string command = std::string(KORVATH_EXAMPLE_FIGHTER) + " " + KORVATH_DATA + " ";
  ASSERT_EQ(run(command + (dir / "start.png").string() + " --keys ''"), 0) << error_text();
  ASSERT_EQ(run(command + (dir / "right.png").string() + " --keys 6"), 0);
  ASSERT_EQ(run(command + (dir / "back.png").string() + " --keys 64"), 0);
  const Figure start = figure_of(picture(dir / "start.png"));
  const Figure right = figure_of(picture(dir / "right.png"));
  const Figure back = figure_of(picture(dir / "back.png"));
  ASSERT_LT(start.left, start.right);

  EXPECT_EQ(right.left, start.left + 30);  // five walking frames of 6 pixels
  EXPECT_EQ(right.rows, start.rows);
  std::vector<std::vector<Rgb>> mirrored = start.rows;
  for (auto& row : mirrored) std::reverse(row.begin(), row.end());
  EXPECT_EQ(back.rows, mirrored);  // back where he began, facing left
}

TEST_F(ExampleTest, FighterNeedsItsDataSet) {
  EXPECT_EQ(run(std::string(KORVATH_EXAMPLE_FIGHTER) + " " + dir.string() + " " + (dir / "x.png").string()), 1);
  EXPECT_NE(error_text().find("ZELPAL.MCC"), std::string::npos) << error_text();
}

}  // namespace
