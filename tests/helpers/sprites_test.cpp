// Sprite sets through our helpers: frame files and frames of the program's into buffers sized to them,
// tables that grow for any set number, and the program's own table and buffers, into which nothing is
// written that does not fit.
#include "helpers/sprites.h"

#include <gtest/gtest.h>

#include "support/error.h"
#include "tests/services/drive_fixture.h"
#include "video/scr.h"
#include "video/spr.h"

namespace {

using testing_drive::DriveTest;
using testing_drive::write_host;

// Two frames: a 2 by 1 frame of colours 7 and 8, and a 1 by 1 frame of colour 9.
std::vector<lib::FrameImage> two_frames() {
  return {{.width = 2, .height = 1, .pixels = {7, 8}}, {.width = 1, .height = 1, .pixels = {9}}};
}

std::string frame_file(const std::vector<lib::FrameImage>& frames) {
  const std::vector<uint8_t> bytes = lib::encode_sprite_file({.frames = frames});
  return {bytes.begin(), bytes.end()};
}

// One frame of 32 by 32 pixels of colour 4: a 1,046-byte file.
std::string square_file() {
  return frame_file({{.width = 32, .height = 32, .pixels = std::vector<uint8_t>(1024, 4)}});
}

class SpritesTest : public DriveTest {
 protected:
  SpritesTest() {
    write_host(root / "TWO.MCS", frame_file(two_frames()));
    write_host(root / "SQUARE.MCS", square_file());
  }
  void expect_two_frames_drawn(uint16_t set, int16_t y) {
    lib::SprDraw(set, 0, 10, y);
    lib::SprDraw(set, 1, 30, y);
    EXPECT_EQ(lib::ScrPoint(10, y), 7);
    EXPECT_EQ(lib::ScrPoint(11, y), 8);
    EXPECT_EQ(lib::ScrPoint(30, y), 9);
    EXPECT_EQ(lib::ScrPoint(12, y), 0);
  }
  // Expects `call` to throw a korvath::Error whose message holds `says`.
  void expect_refusal(const std::function<void()>& call, const std::string& says) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const korvath::Error& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
};

TEST_F(SpritesTest, LoadsAFrameFileAndFramesOfTheProgramsAndDrawsThem) {
  lib::ScrInit();
  EXPECT_EQ(lib::load_sprite_set(1, "TWO.MCS"), 2);
  expect_two_frames_drawn(1, 20);
  const std::vector<lib::FrameImage> frames = two_frames();
  EXPECT_EQ(lib::make_sprite_set(2, frames), 2);
  expect_two_frames_drawn(2, 40);
}

TEST_F(SpritesTest, AnyNumberOfSetsEachSizedToItsData) {
  lib::ScrInit();
  for (uint16_t set = 0; set < 300; ++set) ASSERT_EQ(lib::load_sprite_set(set, "TWO.MCS"), 2) << set;
  for (uint16_t set = 0; set < 300; set += 37) expect_two_frames_drawn(set, static_cast<int16_t>(set / 2));
  // 300 sets of 35 bytes and their table took a few paragraphs each: the heap has room for much more.
  EXPECT_TRUE(machine().far_heap().allocate_zeroed(400000));
  // A larger file in a set moves it to a larger buffer of its own, the rest staying where they are.
  const pc::FarBuffer set7 = lib::SprGetData(7), set8 = lib::SprGetData(8);
  lib::load_sprite_set(7, "SQUARE.MCS");
  EXPECT_NE(lib::SprGetData(7), set7);
  EXPECT_EQ(lib::SprGetData(8), set8);
  lib::load_sprite_set(7, "TWO.MCS");  // fits the larger one
  EXPECT_NE(lib::SprGetData(7), set7);
  expect_two_frames_drawn(7, 100);
  expect_refusal([] { lib::load_sprite_set(static_cast<uint16_t>(lib::kMostSpriteSets), "TWO.MCS"); }, "at most 8192");
}

// The program handed over its own 16-byte buffer for set 0: a larger file is refused, not written past it.
TEST_F(SpritesTest, NeverWritesPastABufferOfTheProgramsOwn) {
  lib::load_sprite_set(0, "TWO.MCS");
  const pc::FarBuffer small = block(16), next = block(2048);
  put_bytes(small, std::string(16, '\x11'));
  put_bytes(next, std::string(2048, '\x22'));
  lib::SprSetData(0, small);
  expect_refusal([] { lib::load_sprite_set(0, "SQUARE.MCS"); }, "size the helpers were not told");
  expect_refusal([&] { lib::load_sprite_set(0, "SQUARE.MCS", small, 16); }, "its frames take 1040 bytes");
  EXPECT_EQ(bytes_at(small, 16), std::string(16, '\x11'));
  EXPECT_EQ(bytes_at(next, 2048), std::string(2048, '\x22'));
  EXPECT_EQ(lib::SprGetData(0), small);

  // Told the size of a buffer that fits, the helper loads into it.
  EXPECT_EQ(lib::load_sprite_set(0, "SQUARE.MCS", next, 2048), 1);
  EXPECT_EQ(lib::SprGetData(0), next);
  EXPECT_EQ(bytes_at(next.advanced(16), 4), "\x04\x04\x04\x04");
  EXPECT_EQ(bytes_at(next.advanced(1040), 8), std::string(8, '\x22'));
  // ...and later loads of that set go into it while they fit.
  lib::load_sprite_set(0, "TWO.MCS");
  EXPECT_EQ(lib::SprGetData(0), next);
}

TEST_F(SpritesTest, UsesTheProgramsTableOnlyWhenToldItsSize) {
  const pc::FarBuffer table = block(16), after = block(16);
  put_bytes(after, std::string(16, '\x33'));
  lib::SprSetTable(table);
  expect_refusal([] { lib::load_sprite_set(0, "TWO.MCS"); }, "use_sprite_table");
  lib::use_sprite_table(table, 2);
  lib::ScrInit();
  EXPECT_EQ(lib::load_sprite_set(1, "TWO.MCS"), 2);
  expect_two_frames_drawn(1, 20);
  expect_refusal([] { lib::load_sprite_set(2, "TWO.MCS"); }, "outside the program's sprite table of 2 sets");
  expect_refusal([&] { lib::use_sprite_table(after, 8193); }, "at most 8192");
  EXPECT_EQ(bytes_at(after, 16), std::string(16, '\x33'));
}

TEST_F(SpritesTest, RefusesWhatIsNotAFrameFileAndKeepsTheSetAsItWas) {
  lib::load_sprite_set(0, "TWO.MCS");
  const pc::FarBuffer data = lib::SprGetData(0);
  const std::string before = bytes_at(data, 34);

  std::string short_body = frame_file(two_frames());
  short_body.resize(short_body.size() - 1);
  write_host(root / "SHORT.MCS", short_body);
  write_host(root / "TINY.MCS", "abc");
  write_host(root / "HUGE.MCS", std::string(70000, '\0'));
  const struct {
    const char* name;
    const char* says;
  } cases[] = {{"SHORT.MCS", "SHORT.MCS: is not a frame file: the prefix announces a body"},
               {"TINY.MCS", "fewer than the 6-byte prefix"},
               {"HUGE.MCS", "HUGE.MCS: is not a frame file"},
               {"NONE.MCS", "NONE.MCS: cannot be opened: file not found (DOS error 2)"},
               {"", "is not a DOS file name"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refusal([&] { lib::load_sprite_set(0, c.name); }, c.says);
    EXPECT_EQ(lib::SprGetData(0), data);
    EXPECT_EQ(bytes_at(data, 34), before);
  }
  EXPECT_FALSE(std::filesystem::exists(root / "NONE.MCS"));
  const std::vector<lib::FrameImage> wrong = {{.width = 3, .height = 1, .pixels = {1}}};
  expect_refusal([&] { lib::make_sprite_set(0, wrong); }, "the frames cannot make a sprite set");
  EXPECT_EQ(bytes_at(data, 34), before);
}

}  // namespace
