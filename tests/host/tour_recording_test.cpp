// The tour that make demo records, against ImageMagick's optimised copy of the same animation: ours is
// no larger, shows the same pictures for the same time, and holds the title two seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "demo/demo.h"
#include "korvath-demo/traced_demo.h"
#include "host/runner.h"
#include "host/session_host.h"
#include "host/window_frontend.h"
#include "tests/host/gif_reader.h"

namespace {

namespace fs = std::filesystem;

// Each distinct picture the GIF shows and how long, in hundredths of a second.
std::vector<std::pair<std::vector<uint8_t>, int>> timeline(const host_test::GifContents& gif) {
  std::vector<std::pair<std::vector<uint8_t>, int>> shown;
  for (host_test::ShownPicture& picture : host_test::coalesce(gif)) {
    if (!shown.empty() && shown.back().first == picture.rgb) {
      shown.back().second += picture.delay;
    } else {
      shown.emplace_back(std::move(picture.rgb), picture.delay);
    }
  }
  return shown;
}

TEST(TourRecording, IsNoLargerThanImageMagicksOptimisedCopyWithTheSamePicturesAndTiming) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const fs::path dir = fs::temp_directory_path() / ("korvath-tour-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path ours = dir / "tour.gif", theirs = dir / "optimised.gif";

  // What the screen showed, every change of picture and when, taken beside the recorder; the end of the
  // last picture is where text mode came back.
  std::vector<std::vector<uint8_t>> seen;
  std::vector<pc::Nanoseconds> changes;
  {
    host::Runner runner({.drive_c = KORVATH_DATA, .keys = "{wait 140}6697325158444q", .record = ours});
    runner.session().add_frame_listener([&](const pc::Frame& frame) {
      if (!frame.graphics) {
        if (!seen.empty() && changes.size() == seen.size()) changes.push_back(frame.time);
        return;
      }
      std::vector<uint8_t> rgb = host::frame_to_rgb(frame);
      if (seen.empty() || seen.back() != rgb) {
        seen.push_back(std::move(rgb));
        changes.push_back(frame.time);
      }
    });
    ASSERT_EQ(runner.run([&runner] {
    demo::TraceObserver traced(runner.session().trace());
    return demo::Demo(&traced).run();
  }), 0);
  }
  ASSERT_EQ(std::system(("convert '" + ours.string() + "' -layers Optimize '" + theirs.string() + "'").c_str()), 0);

  const auto our_timeline = timeline(host_test::read_gif(ours));
  const auto their_timeline = timeline(host_test::read_gif(theirs));
  const uintmax_t our_size = fs::file_size(ours), their_size = fs::file_size(theirs);
  fs::remove_all(dir);

  EXPECT_LE(our_size, their_size) << "ours " << our_size << " bytes, ImageMagick's " << their_size;
  auto dark = [](const std::vector<uint8_t>& rgb) {
    return std::all_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v == 0; });
  };
  while (!seen.empty() && dark(seen.front())) {  // the page before the title
    seen.erase(seen.begin());
    changes.erase(changes.begin());
  }
  ASSERT_EQ(our_timeline.size(), seen.size());
  ASSERT_EQ(changes.size(), seen.size() + 1);
  for (size_t k = 0; k < seen.size(); ++k) {
    EXPECT_TRUE(our_timeline[k].first == seen[k]) << "picture " << k;
    EXPECT_NEAR(our_timeline[k].second, static_cast<double>(changes[k + 1] - changes[k]) / 1e7, 1.0) << "picture " << k;
  }
  ASSERT_EQ(their_timeline.size(), our_timeline.size());
  for (size_t k = 0; k < our_timeline.size(); ++k) {
    EXPECT_TRUE(their_timeline[k].first == our_timeline[k].first) << "picture " << k;
    EXPECT_EQ(their_timeline[k].second, our_timeline[k].second) << "picture " << k;
  }
  // The title comes up a tenth of a second before the fighter stands on it; then the two stay as long
  // as a person looks at them before the first key. Neither end of the loop is a dark screen.
  ASSERT_GE(our_timeline.size(), 2u);
  EXPECT_NEAR(our_timeline[1].second, 200, 2);
  EXPECT_FALSE(dark(our_timeline.front().first));
  EXPECT_FALSE(dark(our_timeline.back().first));
}

}  // namespace

// Every step of the window's speed keys is a whole number of the display's 70 frames a second, so the
// recording shows each page of a walk for as long as the others, and exactly as long as the pace says.
TEST(TourRecording, EverySpeedKeyPaceShowsEachPageForTheSameWholeFrames) {
  const fs::path dir = fs::temp_directory_path() / ("korvath-paces-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<int> paces{1};
  while (paces.back() != 0) paces.push_back(host::next_pace(paces.back(), /*faster=*/true));
  for (const int pace : paces) {
    SCOPED_TRACE("pace " + std::to_string(pace));
    const fs::path gif = dir / ("walk-" + std::to_string(pace) + ".gif");
    {
      host::Runner runner({.drive_c = KORVATH_DATA, .keys = "6666q", .fps = pace, .record = gif});
      ASSERT_EQ(runner.run([] { return demo::Demo().run(); }), 0);
    }
    const auto shown = timeline(host_test::read_gif(gif));
    // The title, the fighter on it (as long as the first key lets it stay), four walks of six pages,
    // of which the last stays until the end.
    ASSERT_EQ(shown.size(), 2u + 4 * 6);
    const int frames = pace == 0 ? 1 : 70 / pace;
    ASSERT_EQ(frames * (pace == 0 ? 70 : pace), 70) << "a pace of no whole number of frames";
    int total = 0;
    for (size_t page = 2; page + 1 < shown.size(); ++page) {
      EXPECT_NEAR(shown[page].second, frames * 100.0 / 70, 1.0) << "centiseconds of page " << page;
      total += shown[page].second;
    }
    EXPECT_NEAR(total, (shown.size() - 3) * frames * 100.0 / 70, 1.0);
  }
  fs::remove_all(dir);
}
