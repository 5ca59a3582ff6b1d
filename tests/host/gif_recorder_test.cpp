// The GIF recording, read back with libgif: images, their colour tables, their delays, the file's life.
#include "host/gif_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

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
  for (int y = 10; y < 50; ++y) frame.pixels[y * pc::Frame::kWidth + left] = 1;
  for (int x = left; x < left + 25; ++x) frame.pixels[10 * pc::Frame::kWidth + x] = 1;
  for (int x = left; x < left + 15; ++x) frame.pixels[30 * pc::Frame::kWidth + x] = 1;
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 40};
  frame.palette[1] = {red_of_colour_1, 0, 0};
  frame.palette[2] = {0, 0, 200};
  frame.number = number;
  frame.time = pc::Display::frame_start(number);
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

TEST_F(GifRecorderTest, EachChangeOfPictureIsAnImageWithItsOwnColoursAndItsTimeOnScreen) {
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
  EXPECT_FALSE(gif.global_map);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.images.size(), 3u);
  const pc::Frame expected[] = {f_frame(20, 255, 0), f_frame(100, 255, 0), f_frame(100, 90, 0)};
  const int delays[] = {10, 10, 20};  // 7 frames of 1/70 s are a tenth of a second
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const GifImage& image = gif.images[i];
    EXPECT_EQ(image.pixels, std::vector<uint8_t>(expected[i].pixels.begin(), expected[i].pixels.end()));
    ASSERT_EQ(image.colours.size(), 256u);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(image.colours[c], expected[i].palette[c]) << "colour " << c;
    EXPECT_EQ(image.delay, delays[i]);
    EXPECT_EQ(image.disposal, DISPOSE_DO_NOT);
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

TEST_F(GifRecorderTest, APictureLongerThanTheLongestDelayIsWrittenAgainForTheRest) {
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
  EXPECT_EQ(gif.images[0].pixels, gif.images[1].pixels);
  EXPECT_NE(gif.images[1].pixels, gif.images[2].pixels);
  EXPECT_EQ(gif.images[2].delay, 1);
}

TEST_F(GifRecorderTest, TheFileAppearsWholeOnFinishAndNotAtAllWithout) {
  const fs::path path = dir_ / "run.gif";
  {
    host::GifRecorder recorder(path);
    recorder.add(f_frame(20, 255, 0));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(dir_ / "run.gif.part"));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(dir_ / "run.gif.part"));

  host::GifRecorder recorder(path);
  recorder.add(f_frame(20, 255, 0));
  recorder.finish();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(fs::exists(dir_ / "run.gif.part"));
  EXPECT_THROW(recorder.add(f_frame(20, 255, 1)), host::GifError);
  EXPECT_EQ(read_gif(path).images.size(), 1u);
}

TEST_F(GifRecorderTest, ErrorsSayWhatAndWhere) {
  const fs::path nowhere = dir_ / "missing" / "run.gif";
  try {
    host::GifRecorder recorder(nowhere);
    FAIL() << "a recording in a missing directory was opened";
  } catch (const host::GifError& e) {
    EXPECT_NE(std::string(e.what()).find(nowhere.string()), std::string::npos) << e.what();
  }

  const fs::path empty = dir_ / "empty.gif";
  host::GifRecorder recorder(empty);
  EXPECT_THROW(recorder.finish(), host::GifError);
  EXPECT_FALSE(fs::exists(empty));
}

}  // namespace
