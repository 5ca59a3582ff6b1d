// A program of one's own run headless: its keys, its picture, its recording, and a run the host ends.
#include "host/runner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/helpers.h"
#include "support/error.h"
#include "services/file.h"
#include "tests/host/gif_reader.h"
#include "tests/services/drive_fixture.h"
#include "video/scr.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fixture object of its own and so a fresh folder for drive C. A Runner made
// inside a test body is destroyed before the fixture, so the folder goes only after the run is
// over.
class RunnerTest : public ::testing::Test {
 protected:
  ~RunnerTest() override { fs::remove_all(root); }
  fs::path root = testing_drive::make_temp_directory();
};

// Shows a page cleared to the colour of each key it reads, until it reads x.
int colour_per_key() {
  lib::ScrInit();
  // Clears go to a page that is not on show until the flip.
  lib::ScrSetDrawPage(1);
  lib::ScrSetShowPage(0);
  // Only x returns from this loop, with status 3; a run that gives another status was ended from
  // outside it.
  for (;;) {
    const std::string key = lib::program().machine.read_key_text();
    if (key.empty()) continue;
    if (key == "x") return 3;
    // Only digits make sense here: '4' becomes colour 4.
    lib::ScrClear(static_cast<uint16_t>(key[0] - '0'));
    lib::ScrFlip();
  }
}

TEST_F(RunnerTest, KeysReachTheProgramAndItsLastPictureIsKept) {
  host::Runner runner({.drive_c = root, .keys = "47x", .record = root / "run.gif"});
  EXPECT_EQ(runner.run(colour_per_key), 3);
  ASSERT_TRUE(runner.last_picture());
  // Key 4 is drawn first and 7 after it, and x returns before another clear, so 7 is what stays.
  EXPECT_EQ(runner.last_picture()->pixels.front(), 7);

  const host_test::GifContents gif = host_test::read_gif(root / "run.gif");
  ASSERT_FALSE(gif.images.empty());
  EXPECT_EQ(gif.images.back().pixels.front(), 7);

  runner.write_screenshot(root / "shot.png");
  EXPECT_TRUE(fs::exists(root / "shot.png"));
}

TEST_F(RunnerTest, KeysTypedByTheCallerComeBeforeTheScript) {
  host::Runner runner({.drive_c = root, .keys = "x"});
  // Were the script first, x would end the program before the 5 was read.
  runner.type_keys("5");
  EXPECT_EQ(runner.run(colour_per_key), 3);
  EXPECT_EQ(runner.last_picture()->pixels.front(), 5);
}

TEST_F(RunnerTest, AScriptUsedUpEndsTheProgramInTextMode) {
  host::Runner runner({.drive_c = root, .keys = "2"});
  // The program itself never returns 0, so this is the runner's own status for a script with no
  // keys left.
  EXPECT_EQ(runner.run(colour_per_key), 0);
  EXPECT_EQ(runner.machine().video_mode(), pc::Machine::kStartupVideoMode);
  EXPECT_EQ(runner.last_picture()->pixels.front(), 2);
}

TEST_F(RunnerTest, TheMountedDirectoryIsDriveC) {
  testing_drive::write_host(root / "HELLO.TXT", "hi");
  host::Runner runner({.drive_c = root});
  const int status = runner.run([] {
    const lib::FileOpenResult file = lib::file_open_result(lib::name_arg("HELLO.TXT"), 0);
    return file.opened ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

// A window shows the PC in real time; a headless run has time of its own.
TEST_F(RunnerTest, AWindowedRunFollowsTheWallClock) {
  struct NoWindow final : host::Frontend {
    void show(const pc::Frame&) override {}
    void sound(std::span<const pc::SpeakerChange>) override {}
    void poll(pc::Machine&) override {}
  };
  host::Runner windowed({.drive_c = root, .window = std::make_unique<NoWindow>()});
  // The pointer form of dynamic_cast gives null for a clock of another type, so a wrong clock
  // fails the check without an exception.
  EXPECT_NE(dynamic_cast<pc::WallClock*>(&windowed.machine().clock()), nullptr);
}

TEST_F(RunnerTest, HeadlessRunsHaveVirtualTime) {
  host::Runner headless({.drive_c = root});
  EXPECT_NE(dynamic_cast<pc::VirtualClock*>(&headless.machine().clock()), nullptr);
}

TEST_F(RunnerTest, BadSettingsAreRefusedBeforeAnythingRuns) {
  EXPECT_THROW(host::Runner({.drive_c = root / "missing"}), korvath::Error);
  EXPECT_THROW(host::Runner({.drive_c = root, .keys = "{Nope}"}), korvath::Error);
  // This runner has not run and has no picture: asking for one must throw and leave no file
  // behind.
  host::Runner quiet({.drive_c = root});
  EXPECT_THROW(quiet.write_screenshot(root / "none.png"), korvath::Error);
  EXPECT_FALSE(fs::exists(root / "none.png"));
}

}  // namespace
