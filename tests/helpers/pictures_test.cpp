// Pictures in files: PCX, raw screen and PNG loaded onto the draw page with their palettes, refused
// whole when the loaders could not take them; pages saved as PCX (which ScrLoadPcx reads back) and PNG;
// sprite sets from PNG frames.
#include "helpers/pictures.h"

#include <gtest/gtest.h>

#include "helpers/palettes.h"
#include "platform/vga_dac.h"
#include "services/pal.h"
#include "services/screen_file.h"
#include "support/error.h"
#include "support/png.h"
#include "tests/services/drive_fixture.h"
#include "video/blocks.h"
#include "video/scr.h"
#include "video/spr.h"

namespace {

using testing_drive::DriveTest;
using testing_drive::write_host;

// Bands of every colour, five pixels wide and moving on three colours a row, so that a misplaced row or
// column shows.
std::vector<uint8_t> bands() {
  std::vector<uint8_t> pixels(64000);
  // The colour is x / 5 + 3 * y, cut to a byte: the pixel at (10, 1) is 2 + 3 = 5.
  for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k % 320 / 5 + k / 320 * 3);
  return pixels;
}

// The three levels follow different rules, so swapped channels show. Entry 100 is {100, 155, 244},
// its blue being 500 wrapped to a byte.
std::vector<support::Rgb> colours_8bit() {
  std::vector<support::Rgb> colours(256);
  for (int i = 0; i < 256; ++i) colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 5)};
  return colours;
}

// The same colours as the DAC can hold them, with the low two bits dropped: entry 100 becomes {25,
// 38, 61}.
lib::Palette colours_6bit() {
  lib::Palette p;
  const std::vector<support::Rgb> c = colours_8bit();
  for (int i = 0; i < 256; ++i) p[i] = {static_cast<uint8_t>(c[i][0] >> 2), static_cast<uint8_t>(c[i][1] >> 2), static_cast<uint8_t>(c[i][2] >> 2)};
  return p;
}

// A PCX picture as the header describes it; every pixel stored as a run of one.
std::string pcx(int width, int height, int bits, int planes, const std::vector<uint8_t>& pixels) {
  std::string file(128, '\0');
  // PCX header words are stored low byte first.
  auto put16 = [&](size_t at, int v) {
    file[at] = static_cast<char>(v & 0xFF);
    file[at + 1] = static_cast<char>(v >> 8);
  };
  // The PCX signature, version 5, run-length encoding, and the bits per pixel in each plane.
  file[0] = 0x0A, file[1] = 5, file[2] = 1, file[3] = static_cast<char>(bits);
  // The header gives the last column and row, not the size, so 320 by 200 is written as 319 and
  // 199. The first column and row stay 0.
  put16(8, width - 1), put16(10, height - 1);
  file[65] = static_cast<char>(planes);
  // Bytes per row in one plane, which equals the width at 8 bits a pixel.
  put16(66, width);
  // The top two bits of C1 mark a run and the low six give its length. Colours from C0 up would be
  // taken for run marks if stored bare, so giving each pixel a run keeps every value readable.
  for (uint8_t v : pixels) file += {'\xC1', static_cast<char>(v)};
  // This mark comes before the 768 palette bytes that end the file.
  file.push_back(0x0C);
  for (const support::Rgb& c : colours_8bit()) file.append({static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2])});
  return file;
}

// A palette in 6-bit levels and four planes of 16,000 bytes: 64,768 in all.
std::string raw_screen(const std::vector<uint8_t>& pixels) {
  std::string file;
  for (const lib::DacColour& c : colours_6bit()) file += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue)};
  // Each plane holds every fourth column, beginning with its own number. The pixel at x = 5 is
  // therefore byte 1 of its row in plane 1.
  for (int plane = 0; plane < 4; ++plane) {
    for (int y = 0; y < 200; ++y) {
      for (int c = 0; c < 80; ++c) file.push_back(static_cast<char>(pixels[static_cast<size_t>(y) * 320 + 4 * c + plane]));
    }
  }
  return file;
}

class PicturesTest : public DriveTest {
 protected:
  PicturesTest() { lib::ScrInit(); }
  // ScrGetBlock reads the draw page, so that is switched to n for the copy and then put back.
  // Tests can look at any page without changing where later drawing goes.
  std::vector<uint8_t> page(lib::PageNumber n) {
    const lib::PageNumber draw = lib::ScrGetDrawPage();
    lib::ScrSetDrawPage(n);
    // The corners are inclusive: 320 by 200 pixels, exactly the 64,000 bytes of the block.
    lib::ScrGetBlock(0, 0, 319, 199, block_);
    lib::ScrSetDrawPage(draw);
    std::vector<uint8_t> pixels(64000);
    machine().memory().read_block(block_, pixels);
    return pixels;
  }
  void write_png(const char* name, int width, int height, const std::vector<uint8_t>& pixels) {
    support::write_png_indexed(root / name, width, height, pixels, colours_8bit());
  }
  // One block in the PC's memory serves every test step; each call of page overwrites it, so what
  // a test puts there must be used before the next call.
  pc::FarBuffer block_ = block(64000);
};

TEST_F(PicturesTest, LoadsEachKindOntoTheDrawPageWithItsPalette) {
  const std::vector<uint8_t> pixels = bands();
  write_host(root / "PIC.PCX", pcx(320, 200, 8, 1, pixels));
  write_host(root / "PIC.SCR", raw_screen(pixels));
  write_png("PIC.PNG", 320, 200, pixels);
  const std::pair<const char*, lib::PictureFormat> cases[] = {
      {"PIC.PCX", lib::PictureFormat::kPcx}, {"PIC.SCR", lib::PictureFormat::kRawScreen}, {"PIC.PNG", lib::PictureFormat::kPng}};
  lib::PageNumber draw = 0;
  for (const auto& [name, format] : cases) {
    SCOPED_TRACE(name);
    // The formats go to pages 1, 2 and 3, which leaves page 0 blank to show a load that went to
    // the wrong page.
    lib::ScrSetDrawPage(++draw);
    // Blackened first, or the colours of the previous format would hide a load that sets none.
    lib::set_palette(0, {});
    EXPECT_EQ(lib::load_picture(name), format);
    EXPECT_EQ(page(draw), pixels);
    EXPECT_EQ(lib::palette_in(0), colours_6bit());
    EXPECT_EQ(page(0), std::vector<uint8_t>(64000, 0));  // only the draw page
  }
}

TEST_F(PicturesTest, RefusesWhatTheLoadersWouldShowWrongAndChangesNothing) {
  const std::vector<uint8_t> pixels = bands();
  std::string cut = pcx(320, 200, 8, 1, pixels);
  // The full file has 128 header bytes and 128,000 of pixels before its palette, so 20,000 bytes
  // end well inside the pixels.
  cut.resize(20000);
  std::string no_palette = pcx(320, 200, 8, 1, pixels);
  // One byte less leaves the palette with 767 of its 768 bytes.
  no_palette.resize(no_palette.size() - 1);
  write_host(root / "CUT.PCX", cut);
  write_host(root / "NOPAL.PCX", no_palette);
  write_host(root / "SMALL.PCX", pcx(100, 50, 8, 1, std::vector<uint8_t>(5000, 9)));
  write_host(root / "TRUE.PCX", pcx(320, 200, 8, 3, std::vector<uint8_t>(192000, 9)));
  // 16,768 bytes are the palette and the first plane alone.
  write_host(root / "SHORT.SCR", raw_screen(pixels).substr(0, 16768));
  write_png("SMALL.PNG", 32, 20, std::vector<uint8_t>(640, 1));
  support::write_png_rgb(root / "RGB.PNG", 320, 200, std::vector<uint8_t>(192000, 7));
  const std::pair<const char*, const char*> cases[] = {
      {"NONE.PCX", "cannot be opened: file not found"},
      {"CUT.PCX", "is cut short: it ends inside its pixels"},
      {"NOPAL.PCX", "has no 256-colour palette right after its pixels"},
      {"SMALL.PCX", "is a PCX picture of 100 by 50 pixels, 8 bits in 1 plane;"},
      {"TRUE.PCX", "is a PCX picture of 320 by 200 pixels, 8 bits in 3 planes"},
      {"SHORT.SCR", "is neither a PCX picture, nor a raw screen file (64768 bytes; it has 16768), nor a PNG"},
      {"SMALL.PNG", "is 32 by 20 pixels; a screen is 320 by 200"},
      {"RGB.PNG", "is a PNG without a palette"},
  };
  // A known palette and a page of one colour, so a refused file that had already written some rows
  // or colours would be noticed.
  lib::set_palette(0, colours_6bit());
  lib::ScrClear(5);
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    try {
      lib::load_picture(name);
      ADD_FAILURE() << "no error";
    } catch (const korvath::Error& e) {
      EXPECT_EQ(e.file(), name);
      // Only the start of the reason is compared; more text may follow it.
      EXPECT_EQ(e.reason().rfind(reason, 0), 0u) << e.reason();
    }
    EXPECT_EQ(page(0), std::vector<uint8_t>(64000, 5));
    EXPECT_EQ(lib::palette_in(0), colours_6bit());
  }
  EXPECT_FALSE(std::filesystem::exists(root / "NONE.PCX"));
}

TEST_F(PicturesTest, SavesAPageAsPcxThatScrLoadPcxReadsBack) {
  const std::vector<uint8_t> pixels = bands();
  lib::ScrSetDrawPage(2);
  // The block carries the picture from the test's vector into the PC's memory, where ScrPutBlock
  // can take it.
  machine().memory().write_block(block_, pixels);
  lib::ScrPutBlock(0, 0, block_, 320, 200);
  // The colours go through buffer 1 to the DAC, so buffer 0 does not have them until the file is
  // loaded back.
  lib::set_palette(1, colours_6bit());
  lib::PalApply(1);
  // The draw page is moved away, so save_pcx has to take the page it is told and not the current
  // one.
  lib::ScrSetDrawPage(0);
  lib::save_pcx("SHOT.PCX", 2);
  // The limit is the header, one byte for each pixel and the palette. A band of five equal pixels
  // fits in a two-byte run, so a packed file stays far below it.
  EXPECT_LT(std::filesystem::file_size(root / "SHOT.PCX"), 128u + 64000u + 769u) << "runs are encoded";

  // Loading onto another page proves that the pixels come from the file and are not those still on
  // page 2.
  lib::ScrSetDrawPage(3);
  lib::ScrLoadPcx(name("SHOT.PCX"));
  EXPECT_EQ(page(3), pixels);
  EXPECT_EQ(lib::palette_in(0), colours_6bit());
  EXPECT_EQ(lib::ScrGetDrawPage(), 3);
}

TEST_F(PicturesTest, SavesTheShownPageAsPngInTheDacsColours) {
  lib::ScrSetShowPage(1);
  lib::ScrSetDrawPage(1);
  lib::ScrFillBox(10, 20, 29, 39, 0x00C8);
  lib::ScrSetDrawPage(0);
  // The draw page gets a colour of its own, so saving it in place of the shown page would fail the
  // checks below.
  lib::ScrClear(3);
  lib::set_palette(0, colours_6bit());
  lib::PalApply(0);
  lib::save_png("SHOT.PNG", lib::ScrGetShowPage());
  const support::PngImage image = support::read_png(root / "SHOT.PNG");
  ASSERT_TRUE(image.indexed);
  ASSERT_EQ(image.width, 320);
  // The top left corner of the box, and below it the pixel one row higher, which is still
  // background.
  EXPECT_EQ(image.pixels[20 * 320 + 10], 0xC8);
  EXPECT_EQ(image.pixels[19 * 320 + 10], 0);
  // Levels pass through the DAC's six bits and are widened again, so they need not equal the
  // originals. For entry 200 the DAC holds 50, 13 and 58.
  EXPECT_EQ(image.palette[0xC8], (support::Rgb{pc::dac_to_8bit(0xC8 >> 2), pc::dac_to_8bit((255 - 0xC8) >> 2),
                                               pc::dac_to_8bit(static_cast<uint8_t>(0xC8 * 5) >> 2)}));
  // load_picture takes it back.
  lib::load_picture("SHOT.PNG");
  // The load replaces the colour 3 on page 0 with the picture of page 1.
  EXPECT_EQ(page(0), page(1));
}

TEST_F(PicturesTest, MakesASpriteSetFromPngFrames) {
  // Frame 0: 3 by 2, its entry 0 fully transparent; frame 1: 1 by 1 of colour 6.
  support::write_png_indexed(root / "WALK1.PNG", 3, 2, {0, 5, 0, 5, 5, 255}, colours_8bit(), 0);
  write_png("WALK2.PNG", 1, 1, {6});
  // The first frame's offsets 1 and 2 are added to the place it is drawn at, so at (100, 100) its
  // top left pixel lands on (101, 102). The second has none and lands where it is drawn.
  const lib::FramePicture frames[] = {{"WALK1.PNG", 1, 2}, {"WALK2.PNG"}};
  EXPECT_EQ(lib::load_sprite_pictures(3, frames), 2);
  // A background that neither frame uses, so a transparent pixel can be told from a drawn one.
  lib::ScrClear(9);
  lib::SprDraw(3, 0, 100, 100);
  lib::SprDraw(3, 1, 50, 50);
  EXPECT_EQ(lib::ScrPoint(101, 102), 9);  // transparent
  EXPECT_EQ(lib::ScrPoint(102, 102), 5);
  EXPECT_EQ(lib::ScrPoint(101, 103), 5);
  EXPECT_EQ(lib::ScrPoint(103, 103), 9);  // index 255
  EXPECT_EQ(lib::ScrPoint(50, 50), 6);

  support::write_png_rgb(root / "RGB.PNG", 2, 2, std::vector<uint8_t>(12, 1));
  // The good frame comes first, so a loader that stored frames as it read them would already have
  // replaced the set when it reached the bad one.
  const lib::FramePicture bad[] = {{"WALK2.PNG"}, {"RGB.PNG"}};
  const pc::FarBuffer data = lib::SprGetData(3);
  EXPECT_THROW(lib::load_sprite_pictures(3, bad), korvath::Error);
  // The set still points to the same buffer after the refusal.
  EXPECT_EQ(lib::SprGetData(3), data);
}

}  // namespace
