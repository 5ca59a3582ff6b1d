// What ShowFrame leaves on the pages, the title's life, the projectile's two looks, and missing files.
#include <gtest/gtest.h>

#include <algorithm>

#include "demo_fixture.h"
#include "services/file.h"
#include "video/scr.h"

namespace demo_test {
namespace {

bool holds_only(const std::vector<uint8_t>& page, uint8_t colour) {
  return std::all_of(page.begin(), page.end(), [&](uint8_t p) { return p == colour; });
}
size_t count_of(const std::vector<uint8_t>& page, uint8_t colour) {
  return static_cast<size_t>(std::count(page.begin(), page.end(), colour));
}

TEST_F(DemoFixture, StartUpShowsTheTitleAndTheFighterOnPageZero) {
  start();
  EXPECT_EQ(prog->scr.show_page, 0);
  EXPECT_EQ(prog->machine.vga().crtc().start_address_high(), 0x00);
  EXPECT_TRUE(holds_only(page(1), 0));
  EXPECT_TRUE(holds_only(page(2), 0));
  const std::vector<uint8_t> shown = page(0);
  EXPECT_GT(count_of(shown, 2), 100u);  // shadows
  EXPECT_GT(count_of(shown, 3), 100u);  // text
  EXPECT_EQ(pixel(0, 10, 60), colour_of("ZDSTAND.MCS"));
  EXPECT_EQ(pixel(0, 12, 61), colour_of("ZDSTAND.MCS"));
  // The DAC holds the palette file, not the mode set's colours.
  EXPECT_EQ(prog->machine.vga().dac().colour(1), (pc::DacColour{15, 20, 25}));
}

TEST_F(DemoFixture, TheFirstMoveClearsTheTitleFromEveryPage) {
  start();
  driver->ActorX = 10;
  driver->handle_key("2");
  for (unsigned p = 0; p < 3; ++p) {
    const std::vector<uint8_t> pixels = page(p);
    EXPECT_EQ(count_of(pixels, 3), 0u) << "page " << p;
    EXPECT_EQ(count_of(pixels, 2), 0u) << "page " << p;
  }
}

TEST_F(DemoFixture, PagesAfterEachFrameFollowTheDrawPageItBeganWith) {
  start();
  // Begins on page 1: page 1 is shown, and pages 0 and 2 hold copies of it.
  lib::ScrClear(1);
  driver->ShowFrame("ZDKICK1.MCS", 50, 60);
  EXPECT_EQ(prog->scr.show_page, 1);
  EXPECT_EQ(page(0), page(1));
  EXPECT_EQ(page(2), page(1));
  EXPECT_EQ(pixel(1, 50, 60), colour_of("ZDKICK1.MCS"));
  // Begins on page 0: page 0 is shown, and page 2 and the new draw page 1 hold what was on screen before.
  const std::vector<uint8_t> before = page(1);
  lib::ScrClear(1);
  driver->ShowFrame("ZDKICK2.MCS", 100, 60);
  EXPECT_EQ(prog->scr.show_page, 0);
  EXPECT_EQ(pixel(0, 100, 60), colour_of("ZDKICK2.MCS"));
  EXPECT_EQ(page(1), before);
  EXPECT_EQ(page(2), before);
}

class Projectile : public DemoFixture {
 protected:
  // Where the projectile is on screen (the left column of each copy on row 85) after each projectile frame.
  std::vector<std::vector<int>> looks_during(const std::string& key) {
    std::vector<std::vector<int>> looks;
    const uint8_t colour = colour_of("POONG1.MCS");
    host.after_frame = [&](const Shown& s) {
      if (s.file != "POONG1.MCS" && s.file != "POONG2.MCS") return;
      const unsigned shown = prog->scr.show_page;
      std::vector<int> xs;
      for (int x = 0; x < 320; ++x)
        if (pixel(shown, x, 85) == colour && (x == 0 || pixel(shown, x - 1, 85) != colour)) xs.push_back(x);
      looks.push_back(xs);
    };
    driver->handle_key(key);
    host.after_frame = nullptr;
    return looks;
  }
};

TEST_F(Projectile, RightAfterStartUpItIsSeenAtOnePlaceAtATime) {
  start();
  const std::vector<std::vector<int>> expected = {{165}, {195}, {225}, {255}, {285}, {}};
  EXPECT_EQ(looks_during("5"), expected);
}

TEST_F(Projectile, AfterALowPunchItLeavesATrail) {
  start();
  driver->handle_key("1");
  const std::vector<std::vector<int>> expected = {{165},
                                                  {165, 195},
                                                  {165, 195, 225},
                                                  {165, 195, 225, 255},
                                                  {165, 195, 225, 255, 285},
                                                  {165, 195, 225, 255, 285}};
  EXPECT_EQ(looks_during("5"), expected);
  EXPECT_EQ(pixel(prog->scr.show_page, 165, 85), 1);  // the closing frame clears the trail away
}

TEST_F(DemoFixture, MissingPaletteLeavesTheScreenBlackAndAnEmptyFileBehind) {
  std::filesystem::remove(dir / "ZELPAL.MCC");
  start();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(prog->machine.vga().dac().colour(static_cast<uint8_t>(i)), pc::DacColour{});
  ASSERT_TRUE(std::filesystem::exists(dir / "ZELPAL.MCC"));
  EXPECT_EQ(std::filesystem::file_size(dir / "ZELPAL.MCC"), 0u);
}

TEST_F(DemoFixture, MissingFrameShowsThePreviousFrameAtTheNewPositionAndLeavesAnEmptyFile) {
  start();
  lib::ScrClear(1);
  driver->ShowFrame("NOSUCH.MCS", 200, 100);
  EXPECT_EQ(pixel(prog->scr.show_page, 200, 100), colour_of("ZDSTAND.MCS"));
  ASSERT_TRUE(std::filesystem::exists(dir / "NOSUCH.MCS"));
  EXPECT_EQ(std::filesystem::file_size(dir / "NOSUCH.MCS"), 0u);
}

TEST_F(DemoFixture, WalkFrameMissingInTheMiddleRepeatsTheOneBefore) {
  std::filesystem::remove(dir / "ZDWALK3.MCS");
  start();
  std::vector<uint8_t> colours;
  host.after_frame = [&](const Shown& s) { colours.push_back(pixel(prog->scr.show_page, s.x, s.y)); };
  driver->handle_key("6");
  ASSERT_EQ(colours.size(), 6u);
  EXPECT_EQ(colours[1], colour_of("ZDWALK2.MCS"));
  EXPECT_EQ(colours[2], colour_of("ZDWALK2.MCS"));
  EXPECT_EQ(colours[3], colour_of("ZDWALK4.MCS"));
}

TEST_F(DemoFixture, ABodyLongerThanTheBufferReadsOnlyWhatFits) {
  std::vector<uint8_t> big(6 + 65535, 0x44);
  big[2] = 0xFF;  // body length 0x0001FFFF: the low 16 bits, 65535, are one more than the buffer holds
  big[3] = 0xFF;
  big[4] = 0x01;
  big[5] = 0x00;
  write_bytes("BIG.MCS", big);
  start();
  const pc::FarBuffer data = driver->buffers().sprite_data;
  driver->ShowFrame("BIG.MCS", 0, 0);
  EXPECT_EQ(prog->machine.memory().read8(data.advanced(65533)), 0x44);
  EXPECT_EQ(prog->machine.memory().read8(data.advanced(65534)), 0x00);
}

TEST_F(DemoFixture, WhenNoFileCanBeOpenedNothingIsReadThroughAnErrorCode) {
  start();
  // Fill the handle table with open files; the next open and create both fail with "too many open files".
  std::vector<uint16_t> handles;
  for (int i = 0; i < 40; ++i) {
    const auto result = lib::file_open_result(prog->machine.data().make_name("F" + std::to_string(i) + ".DAT"), 2);
    if (!result.opened) break;
    handles.push_back(result.value);
  }
  ASSERT_FALSE(handles.empty());
  const pc::FarBuffer data = driver->buffers().sprite_data;
  const uint8_t before = prog->machine.memory().read8(data);
  driver->ShowFrame("ZDKICK1.MCS", 30, 60);
  EXPECT_EQ(prog->machine.memory().read8(data), before);
  for (uint16_t h : handles) EXPECT_EQ(lib::FileSeekRel(h, 0), 0u) << "handle " << h;
}

}  // namespace
}  // namespace demo_test
