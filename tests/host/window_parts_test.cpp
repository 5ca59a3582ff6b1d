// The window's parts that need no display: which PC keystroke each key gives, and the screenshot key's
// file names.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "host/window_frontend.h"
#include "host/window_picture.h"
#include "support/error.h"

namespace {

namespace fs = std::filesystem;

struct KeyCase {
  int scancode;
  uint16_t modifiers;
  std::optional<uint16_t> keystroke;
};

TEST(WindowKeys, KeysWithoutTextGiveTheirPcKeystrokes) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_UP, 0, 0x4800},         {SDL_SCANCODE_LEFT, 0, 0x4B00},
      {SDL_SCANCODE_RIGHT, 0, 0x4D00},      {SDL_SCANCODE_DOWN, 0, 0x5000},
      {SDL_SCANCODE_HOME, 0, 0x4700},       {SDL_SCANCODE_END, 0, 0x4F00},
      {SDL_SCANCODE_PAGEUP, 0, 0x4900},     {SDL_SCANCODE_PAGEDOWN, 0, 0x5100},
      {SDL_SCANCODE_INSERT, 0, 0x5200},     {SDL_SCANCODE_DELETE, 0, 0x5300},
      {SDL_SCANCODE_F1, 0, 0x3B00},         {SDL_SCANCODE_F10, 0, 0x4400},
      {SDL_SCANCODE_F11, 0, std::nullopt},  {SDL_SCANCODE_KP_8, 0, 0x4800},
      {SDL_SCANCODE_KP_5, 0, 0x4C00},       {SDL_SCANCODE_KP_1, 0, 0x4F00},
      {SDL_SCANCODE_KP_0, 0, 0x5200},       {SDL_SCANCODE_KP_PERIOD, 0, 0x5300},
      {SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},  // Num Lock on: the keypad types digits as text
      {SDL_SCANCODE_RETURN, 0, 0x1C0D},     {SDL_SCANCODE_KP_ENTER, 0, 0x1C0D},
      {SDL_SCANCODE_ESCAPE, 0, 0x011B},     {SDL_SCANCODE_BACKSPACE, 0, 0x0E08},
      {SDL_SCANCODE_TAB, 0, 0x0F09},        {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
      {SDL_SCANCODE_C, KMOD_LCTRL, 0x2E03}, {SDL_SCANCODE_Q, 0, std::nullopt},  // Q comes as text
      {SDL_SCANCODE_6, KMOD_LSHIFT, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(host::keydown_keystroke(pc::us_key_at_usage(c.scancode), c.modifiers), c.keystroke) << SDL_GetScancodeName(
        static_cast<SDL_Scancode>(c.scancode)) << " modifiers " << c.modifiers;
  }
}

TEST(WindowKeys, TextGivesTheCharacterTypedWithTheScanCodeOfTheKeyPressed) {
  using Keys = std::vector<uint16_t>;
  EXPECT_EQ(host::text_keystrokes("q", pc::us_key_at_usage(SDL_SCANCODE_Q)), Keys{0x1071});
  EXPECT_EQ(host::text_keystrokes("Q", pc::us_key_at_usage(SDL_SCANCODE_Q)), Keys{0x1051});
  EXPECT_EQ(host::text_keystrokes("6", pc::us_key_at_usage(SDL_SCANCODE_6)), Keys{0x0736});
  EXPECT_EQ(host::text_keystrokes("8", pc::us_key_at_usage(SDL_SCANCODE_KP_8)), Keys{0x4838});
  // A layout that puts Z where a US keyboard has Y: the character from the layout, the key's place.
  EXPECT_EQ(host::text_keystrokes("z", pc::us_key_at_usage(SDL_SCANCODE_Y)), Keys{0x157A});
  // An input method's text of several characters, and characters outside ASCII.
  EXPECT_EQ(host::text_keystrokes("ab", pc::us_key_at_usage(SDL_SCANCODE_UNKNOWN)), (Keys{0x1E61, 0x3062}));
  EXPECT_EQ(host::text_keystrokes("\xC3\xA9", pc::us_key_at_usage(SDL_SCANCODE_E)), Keys{});
}

TEST(Pace, SpeedKeysStepThroughThePacesFromWhereverTheyStart) {
  struct Case {
    int from;
    bool faster;
    int to;
  };
  const Case cases[] = {
      {10, true, 14}, {10, false, 7},  {1, false, 1},  {35, true, 0},   // 0: as fast as the display allows
      {0, true, 0},   {0, false, 35},  {12, true, 14}, {12, false, 10},  // a start pace between two steps
      {14, true, 35}, {50, false, 35}, {5, false, 2},  {1000, false, 35},
  };
  for (const Case& c : cases) EXPECT_EQ(host::next_pace(c.from, c.faster), c.to) << c.from << (c.faster ? " up" : " down");
  EXPECT_EQ(host::pages_a_second(100'000'000), 10);
  EXPECT_EQ(host::pages_a_second(142'857'142), 7);
  EXPECT_EQ(host::pages_a_second(1'000'000'000 / 35), 35);
  EXPECT_EQ(host::pages_a_second(0), 0);
  EXPECT_EQ(host::pages_a_second(5'000'000'000), 1);  // slower than a page a second still shows as 1
  EXPECT_EQ(host::pace_text(14), "14 pages a second");
  EXPECT_EQ(host::pace_text(1), "1 page a second");
  EXPECT_EQ(host::pace_text(0), "as fast as the display allows");
}

TEST(ScreenshotName, TakesTheFirstFreeNumberAndNeverOverwrites) {
  const fs::path dir = fs::temp_directory_path() / ("screenshot_name_test_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EQ(host::claim_screenshot_name(dir), dir / "korvath-0001.png");
  std::ofstream(dir / "korvath-0002.png") << "kept";
  EXPECT_EQ(host::claim_screenshot_name(dir), dir / "korvath-0003.png");
  std::ifstream kept(dir / "korvath-0002.png");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  EXPECT_THROW(host::claim_screenshot_name(dir / "missing"), korvath::Error);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A picture with something of everything: every colour, edges in every place.
pc::Frame busy_frame() {
  pc::Frame frame;
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<uint8_t>((i * 7 + i / 320 * 13) % 256);
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i)};
  return frame;
}

TEST(WindowPicture, TheChangedRegionHoldsEveryChangedPixelAndNoMore) {
  const pc::Frame before = busy_frame();
  pc::Frame after = before;
  EXPECT_TRUE(host::changed_region(before, after).empty());
  after.pixels[30 * 320 + 17] ^= 1;
  after.pixels[90 * 320 + 200] ^= 1;
  EXPECT_EQ(host::changed_region(before, after), (host::PcRegion{17, 30, 201, 91}));
  after = before;
  after.palette[9][1] ^= 1;  // another colour: all of it
  EXPECT_EQ(host::changed_region(before, after), (host::PcRegion{0, 0, 320, 200}));
}

}  // namespace
