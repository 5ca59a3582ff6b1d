// The GIF recording, read back with libgif: images, their colour tables, their delays, the file's life.
#include "host/gif_recorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <tuple>
#include <numeric>
#include <string>
#include <vector>

#include "host/session_host.h"
#include "platform/display.h"
#include "tests/host/gif_reader.h"

namespace {

namespace fs = std::filesystem;
using host_test::GifContents;
using host_test::GifImage;
using host_test::read_gif;

// An 'F' in colour 1 on colour 2, at a place of its own, so that flips, shifts and palette swaps show.
pc::Frame f_frame(int left, uint8_t red_of_colour_1, uint64_t number) {
  pc::Frame frame;
  frame.pixels.fill(2);
  for (int y = 10; y < 50; ++y) frame.pixels[y * pc::kScreenWidth + left] = 1;
  for (int x = left; x < left + 25; ++x) frame.pixels[10 * pc::kScreenWidth + x] = 1;
  for (int x = left; x < left + 15; ++x) frame.pixels[30 * pc::kScreenWidth + x] = 1;
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 40};
  frame.palette[1] = {red_of_colour_1, 0, 0};
  frame.palette[2] = {0, 0, 200};
  frame.number = number;
  frame.time = pc::Display::frame_start(number);
  frame.graphics = true;
  return frame;
}

class GifRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gif_recorder_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

int total_delay(const GifContents& gif) {
  return std::accumulate(gif.images.begin(), gif.images.end(), 0,
                         [](int sum, const GifImage& image) { return sum + image.delay; });
}

TEST_F(GifRecorderTest, EachChangeOfPictureIsTheRectangleThatChangedWithItsColoursAndItsTimeOnScreen) {
  const fs::path path = dir_ / "run.gif";
  host::GifRecorder recorder(path);
  // 7 frames of the first F, 7 of the F moved right, then 14 of the moved F with colour 1 changed.
  for (uint64_t n = 0; n < 7; ++n) recorder.add(f_frame(20, 255, n));
  for (uint64_t n = 7; n < 14; ++n) recorder.add(f_frame(100, 255, n));
  for (uint64_t n = 14; n < 28; ++n) recorder.add(f_frame(100, 90, n));
  recorder.finish();

  const GifContents gif = read_gif(path);
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.images.size(), 3u);
  const pc::Frame expected[] = {f_frame(20, 255, 0), f_frame(100, 255, 0), f_frame(100, 90, 0)};
  const std::vector<host_test::ShownPicture> shown = host_test::coalesce(gif);
  const int delays[] = {10, 10, 20};  // 7 frames of 1/70 s are a tenth of a second
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].rgb, host::frame_to_rgb(expected[i]));
    EXPECT_EQ(gif.images[i].delay, delays[i]);
    EXPECT_EQ(gif.images[i].disposal, DISPOSE_DO_NOT);
  }
  // The first picture is whole, in the file's colours.
  const GifImage& first = gif.images[0];
  EXPECT_EQ(std::tie(first.left, first.top, first.width, first.height), std::make_tuple(0, 0, 320, 200));
  EXPECT_EQ(first.transparent, NO_TRANSPARENT_COLOR);
  EXPECT_TRUE(first.colours.empty());
  ASSERT_EQ(gif.global_colours.size(), 256u);
  for (int c = 0; c < 256; ++c) EXPECT_EQ(gif.global_colours[c], expected[0].palette[c]) << "colour " << c;
  // The move covers both Fs; inside that, what stayed is transparent.
  const GifImage& moved = gif.images[1];
  EXPECT_EQ(std::tie(moved.left, moved.top, moved.width, moved.height), std::make_tuple(20, 10, 105, 40));
  EXPECT_NE(moved.transparent, NO_TRANSPARENT_COLOR);
  EXPECT_EQ(moved.pixels[39 * 105 + 104], moved.transparent) << "a pixel of the ground both times";
  EXPECT_TRUE(moved.colours.empty());
  // A new DAC brings its own table, and only the moved F's pixels changed colour.
  const GifImage& recoloured = gif.images[2];
  EXPECT_EQ(std::tie(recoloured.left, recoloured.top, recoloured.width, recoloured.height),
            std::make_tuple(100, 10, 25, 40));
  ASSERT_EQ(recoloured.colours.size(), 256u);
  EXPECT_EQ(recoloured.colours[1], (host_test::Colour{90, 0, 0}));
}

// A looping recording must not flash black at its seam: text mode and a black page before the first
// picture, and text mode after the program has ended, are left out. Text mode between pictures is
// what the screen showed, dark.
TEST_F(GifRecorderTest, DarkScreensAtTheSeamAreLeftOutAndTextModeBetweenPicturesIsDark) {
  const fs::path path = dir_ / "seam.gif";
  host::GifRecorder recorder(path);
  uint64_t n = 0;
  auto add = [&](pc::Frame frame, int count) {
    for (int k = 0; k < count; ++k, ++n) {
      frame.number = n;
      frame.time = pc::Display::frame_start(n);
      recorder.add(frame);
    }
  };
  pc::Frame text = f_frame(20, 255, 0);
  text.graphics = false;
  pc::Frame cleared = f_frame(20, 255, 0);
  cleared.pixels.fill(0);
  cleared.palette[0] = {0, 0, 0};
  add(text, 3);
  add(cleared, 4);
  add(f_frame(20, 255, 0), 7);
  add(text, 7);
  add(f_frame(100, 255, 0), 14);
  add(text, 5);
  recorder.finish();

  const GifContents gif = read_gif(path);
  const std::vector<host_test::ShownPicture> shown = host_test::coalesce(gif);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].rgb, host::frame_to_rgb(f_frame(20, 255, 0)));
  EXPECT_EQ(shown[1].rgb, std::vector<uint8_t>(320 * 200 * 3, 0));
  EXPECT_EQ(shown[2].rgb, host::frame_to_rgb(f_frame(100, 255, 0)));
  EXPECT_EQ(shown[0].delay, 10);
  EXPECT_EQ(shown[1].delay, 10);
  EXPECT_EQ(shown[2].delay, 20);  // until text mode came back, not a frame more
}

TEST_F(GifRecorderTest, TheFileGetsTheModeTheUmaskGives) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    const mode_t before = ::umask(mask);
    const fs::path path = dir_ / ("mode" + std::to_string(mask) + ".gif");
    {
      host::GifRecorder recorder(path);
      recorder.add(f_frame(20, 255, 0));
      recorder.finish();
    }
    ::umask(before);
    EXPECT_EQ(static_cast<mode_t>(fs::status(path).permissions()), 0666 & ~mask) << std::oct << mask;
  }
}

TEST_F(GifRecorderTest, RoundingToHundredthsIsCarriedSoTheTotalStaysRight) {
  const fs::path path = dir_ / "fast.gif";
  host::GifRecorder recorder(path);
  // 70 different pictures, one a frame: a second, in delays of 1 and 2 hundredths.
  for (uint64_t n = 0; n < 70; ++n) recorder.add(f_frame(static_cast<int>(n * 4), 255, n));
  recorder.finish();
  const GifContents gif = read_gif(path);
  ASSERT_EQ(gif.images.size(), 70u);
  for (const GifImage& image : gif.images) EXPECT_TRUE(image.delay == 1 || image.delay == 2) << image.delay;
  EXPECT_EQ(total_delay(gif), 100);
}

TEST_F(GifRecorderTest, APictureLongerThanTheLongestDelayIsContinuedForTheRest) {
  const fs::path path = dir_ / "long.gif";
  host::GifRecorder recorder(path);
  recorder.add(f_frame(20, 255, 0));
  pc::Frame later = f_frame(60, 255, 49'000);  // 700 s later
  recorder.add(later);
  recorder.finish();
  const GifContents gif = read_gif(path);
  ASSERT_EQ(gif.images.size(), 3u);
  EXPECT_EQ(gif.images[0].delay, 65535);
  EXPECT_EQ(gif.images[1].delay, 70000 - 65535);
  const std::vector<host_test::ShownPicture> shown = host_test::coalesce(gif);
  EXPECT_EQ(shown[0].rgb, shown[1].rgb);
  EXPECT_EQ(gif.images[1].width * gif.images[1].height, 1) << "the continuation changes nothing";
  EXPECT_EQ(shown[2].rgb, host::frame_to_rgb(later));
  EXPECT_EQ(gif.images[2].delay, 1);
}

// What the recorder leaves in its folder, beside the recording itself.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(GifRecorderTest, TheFileAppearsWholeOnFinishAndNotAtAllWithout) {
  const fs::path path = dir_ / "run.gif";
  {
    host::GifRecorder recorder(path);
    recorder.add(f_frame(20, 255, 0));
    EXPECT_FALSE(fs::exists(path));
    const std::vector<std::string> names = names_in(dir_);
    ASSERT_EQ(names.size(), 1u) << "one temporary file while it records";
    EXPECT_EQ(names[0].rfind(".run.gif.", 0), 0u) << names[0];
  }
  EXPECT_TRUE(names_in(dir_).empty()) << "nothing left of a recording never finished";

  host::GifRecorder recorder(path);
  recorder.add(f_frame(20, 255, 0));
  recorder.finish();
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"run.gif"});
  EXPECT_THROW(recorder.add(f_frame(20, 255, 1)), host::GifError);
  EXPECT_EQ(read_gif(path).images.size(), 1u);
}

TEST_F(GifRecorderTest, ErrorsSayWhatAndWhere) {
  const fs::path nowhere = dir_ / "missing" / "run.gif";
  try {
    host::GifRecorder recorder(nowhere);
    FAIL() << "a recording in a missing directory was opened";
  } catch (const korvath::Error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + nowhere.string() + ": there is no folder " +
                                         (dir_ / "missing").string());
  }

  const fs::path empty = dir_ / "empty.gif";
  host::GifRecorder recorder(empty);
  EXPECT_THROW(recorder.finish(), host::GifError);
  EXPECT_FALSE(fs::exists(empty));
}

}  // namespace
