// The window's parts that need no display: where the picture goes, how it is scaled, which PC keystroke
// each key gives, and the screenshot key's file names.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>

#include "host/window_frontend.h"

namespace host {
void PrintTo(const PictureRect& r, std::ostream* os) {
  *os << r.width << "x" << r.height << " at (" << r.x << ", " << r.y << ")";
}
}  // namespace host

namespace {

namespace fs = std::filesystem;

struct RectCase {
  int width, height;
  host::PictureRect expected;
};

TEST(PictureRect, WholeRowsAt4To3CentredWhereverTheWindowAllows) {
  const RectCase cases[] = {
      {267, 200, {0, 0, 267, 200}},       // scale 1
      {1067, 800, {0, 0, 1067, 800}},     // scale 4
      {1280, 800, {106, 0, 1067, 800}},   // wider: bars at the sides
      {1920, 1080, {293, 40, 1333, 1000}},  // a full HD screen: rows 5 high
      {800, 1200, {0, 300, 800, 600}},    // tall: rows 3 high, as wide as the window
      {1066, 800, {133, 100, 800, 600}},   // one column short of rows 4 high
      {200, 100, {33, 0, 133, 100}},      // too small for whole rows: 4:3 all the same
      {100, 300, {0, 112, 100, 75}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(host::picture_rect(c.width, c.height), c.expected);
  }
}

TEST(PictureRect, StartSizeForEachScaleAndTheLargestThatFits) {
  EXPECT_EQ(host::scaled_window(1), (host::PictureRect{0, 0, 267, 200}));
  EXPECT_EQ(host::scaled_window(3), (host::PictureRect{0, 0, 800, 600}));
  EXPECT_EQ(host::scaled_window(6), (host::PictureRect{0, 0, 1600, 1200}));
  EXPECT_EQ(host::largest_scale(1280, 976), 4);
  EXPECT_EQ(host::largest_scale(1920, 1032), 5);
  EXPECT_EQ(host::largest_scale(100, 100), 1);
  for (int scale = 1; scale <= 8; ++scale) {
    const host::PictureRect window = host::scaled_window(scale);
    EXPECT_EQ(host::picture_rect(window.width, window.height), window) << scale;
  }
}

// A frame whose every pixel has a colour of its own position, so that the scaled picture tells which
// source pixel each of its pixels took.
pc::Frame position_frame() {
  pc::Frame frame;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) frame.pixels[y * 320 + x] = static_cast<uint8_t>((x + 3 * y) % 256);
  }
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7};
  return frame;
}

TEST(ScalePicture, NearestNeighbourWithWholeRowsAndEvenlySpreadColumns) {
  const pc::Frame frame = position_frame();
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1333, 1000}, std::pair{267, 200}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const std::vector<uint8_t> rgb = host::scale_picture(frame, width, height);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(width) * height * 3);
    const int rows_per_row = height / 200;
    std::map<int, int> width_of_column;  // source column -> output columns showing it
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        ASSERT_EQ(p[0], 255 - p[1]);
        ASSERT_EQ(p[2], 7);
        // Row y shows source row y / rows_per_row; column x the source column under its centre.
        const int column = static_cast<int>((x + 0.5) * 320.0 / width);
        ASSERT_EQ(p[0], (column + 3 * (y / rows_per_row)) % 256) << x << "," << y;
        if (y == 0) ++width_of_column[column];
      }
    }
    if (width >= 320) {
      EXPECT_EQ(width_of_column.size(), 320u);
      std::set<int> widths;
      for (const auto& [column, count] : width_of_column) widths.insert(count);
      EXPECT_LE(*widths.rbegin() - *widths.begin(), 1) << "pixel widths differ by more than one column";
    }
  }
}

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
    EXPECT_EQ(host::keydown_keystroke(c.scancode, c.modifiers), c.keystroke) << SDL_GetScancodeName(
        static_cast<SDL_Scancode>(c.scancode)) << " modifiers " << c.modifiers;
  }
}

TEST(WindowKeys, TextGivesTheCharacterTypedWithTheScanCodeOfTheKeyPressed) {
  using Keys = std::vector<uint16_t>;
  EXPECT_EQ(host::text_keystrokes("q", SDL_SCANCODE_Q), Keys{0x1071});
  EXPECT_EQ(host::text_keystrokes("Q", SDL_SCANCODE_Q), Keys{0x1051});
  EXPECT_EQ(host::text_keystrokes("6", SDL_SCANCODE_6), Keys{0x0736});
  EXPECT_EQ(host::text_keystrokes("8", SDL_SCANCODE_KP_8), Keys{0x4838});
  // A layout that puts Z where a US keyboard has Y: the character from the layout, the key's place.
  EXPECT_EQ(host::text_keystrokes("z", SDL_SCANCODE_Y), Keys{0x157A});
  // An input method's text of several characters, and characters outside ASCII.
  EXPECT_EQ(host::text_keystrokes("ab", SDL_SCANCODE_UNKNOWN), (Keys{0x1E61, 0x3062}));
  EXPECT_EQ(host::text_keystrokes("\xC3\xA9", SDL_SCANCODE_E), Keys{});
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
  EXPECT_THROW(host::claim_screenshot_name(dir / "missing"), std::system_error);
  fs::remove_all(dir);
}

}  // namespace
