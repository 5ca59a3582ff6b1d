// Our helpers: a frame file into a sprite set by name, TextArgs from UTF-8, and the picture on screen.
#include "helpers/helpers.h"

#include <gtest/gtest.h>

#include "runtime/program.h"
#include "services/pal.h"
#include "tests/services/drive_fixture.h"
#include "text/utf8_to_johab.h"
#include "helpers/frame_file.h"
#include "video/scr.h"
#include "video/spr.h"

namespace {

using testing_drive::DriveTest;

// Two frames: a 2 by 1 frame of colours 7 and 8, and a 1 by 1 frame of colour 9.
std::string two_frame_file() {
  lib::SpriteSetFile file;
  file.frames.push_back({.width = 2, .height = 1, .pixels = {7, 8}});
  file.frames.push_back({.width = 1, .height = 1, .pixels = {9}});
  const std::vector<uint8_t> bytes = lib::encode_sprite_file(file);
  return {bytes.begin(), bytes.end()};
}

class HelpersTest : public DriveTest {};

TEST_F(HelpersTest, LoadsAFrameFileIntoASetItSetsUpAndDrawsIt) {
  testing_drive::write_host(root / "TWO.MCS", two_frame_file());
  EXPECT_EQ(lib::load_sprite_set(1, "TWO.MCS"), 2);
  lib::ScrInit();
  lib::SprDraw(1, 0, 10, 20);
  lib::SprDraw(1, 1, 30, 20);
  EXPECT_EQ(lib::ScrPoint(10, 20), 7);
  EXPECT_EQ(lib::ScrPoint(11, 20), 8);
  EXPECT_EQ(lib::ScrPoint(30, 20), 9);
  EXPECT_EQ(lib::ScrPoint(12, 20), 0);
}

TEST_F(HelpersTest, UsesTheProgramsOwnTableAndBuffer) {
  const pc::FarBuffer table = block(16), data = block(1000);
  lib::SprSetTable(table);
  lib::SprSetData(0, data);
  testing_drive::write_host(root / "TWO.MCS", two_frame_file());
  lib::load_sprite_set(0, "TWO.MCS");
  EXPECT_EQ(lib::SprGetData(0), data);
  EXPECT_EQ(bytes_at(data, 2), std::string("\x20\x00", 2));  // frame 0's pixels follow the two headers
}

TEST_F(HelpersTest, RefusesWhatIsNotAFrameFileAndKeepsTheSetAsItWas) {
  testing_drive::write_host(root / "TWO.MCS", two_frame_file());
  lib::load_sprite_set(0, "TWO.MCS");
  const pc::FarBuffer data = lib::SprGetData(0);
  const std::string before = bytes_at(data, 34);

  std::string short_body = two_frame_file();
  short_body.resize(short_body.size() - 1);
  testing_drive::write_host(root / "SHORT.MCS", short_body);
  testing_drive::write_host(root / "TINY.MCS", "abc");
  testing_drive::write_host(root / "HUGE.MCS", std::string(70000, '\0'));
  const struct {
    const char* name;
    const char* says;
  } cases[] = {{"SHORT.MCS", "announces a body"},
               {"TINY.MCS", "fewer than the 6-byte prefix"},
               {"HUGE.MCS", "larger than"},
               {"NONE.MCS", "cannot open NONE.MCS"},
               {"", "not a DOS file name"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      lib::load_sprite_set(0, c.name);
      ADD_FAILURE() << "no error";
    } catch (const lib::LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_EQ(bytes_at(data, 34), before);
  }
  EXPECT_FALSE(std::filesystem::exists(root / "NONE.MCS"));
}

TEST_F(HelpersTest, ASetOutsideTheTableItMadeIsRefused) {
  testing_drive::write_host(root / "TWO.MCS", two_frame_file());
  EXPECT_THROW(lib::load_sprite_set(lib::kHelperSpriteSets, "TWO.MCS"), lib::LoadError);
  lib::load_sprite_set(lib::kHelperSpriteSets - 1, "TWO.MCS");
}

TEST_F(HelpersTest, LoadsAPaletteFileIntoABufferItSetsUp) {
  std::string palette(768, '\0');
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<char>(i % 64);
  testing_drive::write_host(root / "COLOURS.MCC", palette);
  lib::load_palette(1, "COLOURS.MCC");
  EXPECT_EQ(bytes_at(lib::palette_buffer(1), 768), palette);
  EXPECT_NE(lib::palette_buffer(0), lib::palette_buffer(1));

  testing_drive::write_host(root / "SHORT.MCC", palette.substr(1));
  EXPECT_THROW(lib::load_palette(1, "SHORT.MCC"), lib::LoadError);
  EXPECT_THROW(lib::load_palette(1, "NONE.MCC"), lib::LoadError);
  EXPECT_EQ(bytes_at(lib::palette_buffer(1), 768), palette);
  EXPECT_FALSE(std::filesystem::exists(root / "NONE.MCC"));
}

TEST_F(HelpersTest, TextArgHoldsTheTextInTheSystemsEncoding) {
  const std::string johab = lib::utf8_to_johab("Hi 한").bytes;
  const pc::FarBuffer text = lib::text_arg("Hi 한");
  const uint16_t length = machine().memory().read16(text);
  const pc::FarBuffer bytes{text.segment, machine().memory().read16(text.advanced(2))};
  EXPECT_EQ(length, johab.size());
  EXPECT_EQ(bytes_at(bytes, length), johab);

  const pc::FarBuffer name = lib::name_arg("A.TXT");
  EXPECT_EQ(machine().memory().read16(name), 6);
}

TEST_F(HelpersTest, ShownPictureIsThePageJustFlippedIntoView) {
  lib::ScrInit();
  lib::ScrSetDrawPage(1);
  lib::ScrSetShowPage(0);
  lib::ScrClear(5);  // page 0, on screen until the flip, stays 0
  lib::ScrFlip();
  const pc::Frame frame = lib::shown_picture();
  EXPECT_TRUE(frame.graphics);
  EXPECT_EQ(frame.pixels.front(), 5);
  EXPECT_EQ(frame.pixels.back(), 5);
}

}  // namespace
