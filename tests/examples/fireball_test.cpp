// Fireball played headless from a key script, as a user would run it: the events its trace tells, the
// fighter walking in its pictures while a key is held and standing once it is let go, the title's tune
// in the trace and the WAV file, and the fade to black at the end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/vga_dac.h"
#include "support/png.h"
#include "tests/host/gif_reader.h"
#include "tests/host/tone.h"
#include "tests/services/drive_fixture.h"

namespace {

namespace fs = std::filesystem;

// The game's sky, an 8-bit widening of the DAC levels it sets.
const std::array<uint8_t, 3> kSky{pc::dac_to_8bit(10), pc::dac_to_8bit(14), pc::dac_to_8bit(30)};
constexpr int kWidth = 320;
constexpr int kLegRows[] = {132, 165};  // the fighter's legs: no fireball, burst or text comes this low

// The start, three walks of 40 frames right and 20 left, three kicks, and then nothing: the fireballs
// take his lives, and Q at the game over screen ends the game.
constexpr const char* kScript =
    "{wait 35}{hold Space 3}{wait 20}{hold Right 40}{wait 30}{hold Left 20}{wait 40}{hold Space 2}"
    "{wait 60}{hold Space 2}{wait 60}{hold Space 2}{wait 900}q";

class FireballTest : public ::testing::Test {
 protected:
  ~FireballTest() override { fs::remove_all(dir); }

  int run(const std::string& arguments) {
    const std::string command = std::string(KORVATH_EXAMPLE_FIREBALL) + " " + arguments + " 2>" + (dir / "stderr").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The trace's lines of one kind, or of all kinds but tones.
  std::vector<std::string> lines(bool tones) const {
    std::ifstream in(dir / "run.jsonl");
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
      if ((line.find(R"("event":"tone")") != std::string::npos) == tones) found.push_back(line);
    }
    return found;
  }

  fs::path dir = testing_drive::make_temp_directory();
};

bool sky_at(const std::vector<uint8_t>& rgb, int x, int y) {
  return std::equal(kSky.begin(), kSky.end(), rgb.begin() + (static_cast<ptrdiff_t>(y) * kWidth + x) * 3);
}

// The middle of the fighter's columns in the rows of his legs, or nothing where he is not drawn (he
// blinks after a hit, and the game over screen has none) or the picture is fading.
std::optional<double> fighter_middle(const std::vector<uint8_t>& rgb) {
  if (!sky_at(rgb, 0, kLegRows[0]) || !sky_at(rgb, kWidth - 1, kLegRows[0])) return std::nullopt;
  int first = kWidth, last = -1;
  for (int y = kLegRows[0]; y <= kLegRows[1]; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (sky_at(rgb, x, y)) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  if (last < 0) return std::nullopt;
  return (first + last) / 2.0;
}

TEST_F(FireballTest, APlayedGameWalksWhileAKeyIsHeldAndEndsInAFade) {
  ASSERT_EQ(run(std::string(KORVATH_DATA) + " --keys '" + kScript + "' --trace " + (dir / "run.jsonl").string() +
                " --record " + (dir / "run.gif").string() + " --record-sound " + (dir / "run.wav").string() +
                " --screenshot " + (dir / "end.png").string()),
            0)
      << testing_drive::read_host(dir / "stderr");

  // The screens in order; the walks where the script held the arrows, a step a frame; a kick that met a
  // fireball; the lives taken one by one.
  const std::vector<std::string> expected = {
      R"({"event":"title"})",
      R"({"event":"play"})",
      R"({"event":"walk","direction":1,"x":130})",
      R"({"event":"walk","direction":0,"x":170})",
      R"({"event":"walk","direction":-1,"x":170})",
      R"({"event":"walk","direction":0,"x":150})",
      R"({"event":"hit","lives":2})",
      R"({"event":"point","points":1})",
      R"({"event":"hit","lives":1})",
      R"({"event":"hit","lives":0})",
      R"({"event":"over"})",
      R"({"event":"fade"})",
      R"({"event":"end","status":0})",
  };
  EXPECT_EQ(lines(false), expected);

  // The title's tune first: E, G, C of the octave above, as the timer's counts nearest them make them.
  const std::vector<std::string> tones = lines(true);
  ASSERT_GT(tones.size(), 10u);
  for (size_t k = 0; k < 3; ++k) {
    static const char* const kPitches[] = {R"("hz":329.61)", R"("hz":391.98)", R"("hz":523.33)"};
    EXPECT_NE(tones[k].find(kPitches[k]), std::string::npos) << tones[k];
  }
  // In the WAV file, the first tone where the trace has it: within 1% of its pitch, 1 ms of its length.
  double from = 0, to = 0;
  ASSERT_EQ(std::sscanf(tones[0].c_str(), R"({"event":"tone","hz":%*f,"from":%lf,"to":%lf})", &from, &to), 2);
  const std::vector<int16_t> samples = host_test::read_samples(dir / "run.wav");
  const auto sample_at = [](double ms) { return static_cast<ptrdiff_t>(22 + ms * 48); };  // after the header
  ASSERT_GT(static_cast<ptrdiff_t>(samples.size()), sample_at(to + 5));
  const auto first = host_test::first_tone({samples.begin() + sample_at(from - 5), samples.begin() + sample_at(to + 5)}, 48000);
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->frequency, 329.61, 3.3);
  EXPECT_NEAR(first->seconds, (to - from) / 1000, 0.001);

  // The title, then the fighter: 40 pixels to the right while Right is held, standing still after it,
  // then back 20 facing left.
  const auto pictures = host_test::coalesce(host_test::read_gif(dir / "run.gif"));
  std::vector<std::pair<double, int>> middles;  // and how long each stayed, in hundredths of a second
  for (const auto& picture : pictures) {
    if (const auto middle = fighter_middle(picture.rgb)) middles.emplace_back(*middle, picture.delay);
  }
  ASSERT_GT(middles.size(), 100u);
  // Where he stood a fifth of a second or more, in order: a walk's strides and a kick's poses are quicker.
  std::vector<std::pair<double, int>> stands;
  for (const auto& [middle, delay] : middles) {
    if (!stands.empty() && stands.back().first == middle) {
      stands.back().second += delay;
    } else {
      stands.emplace_back(middle, delay);
    }
  }
  std::erase_if(stands, [](const auto& stand) { return stand.second < 20; });
  // A kick between two stands at the same place leaves one stand.
  for (size_t k = 1; k < stands.size();) {
    if (stands[k].first != stands[k - 1].first) {
      ++k;
      continue;
    }
    stands[k - 1].second += stands[k].second;
    stands.erase(stands.begin() + static_cast<ptrdiff_t>(k));
  }
  ASSERT_EQ(stands.size(), 3u);
  const double start = stands[0].first;
  EXPECT_EQ(stands[1].first, start + 40) << "40 pixels to the right while Right is held";
  EXPECT_GE(stands[1].second, 40) << "and standing there for the 30 frames after it is let go";
  EXPECT_EQ(stands[2].first, start + 20) << "back 20 pixels, facing left, until the game is over";

  const support::PngImage end = support::read_png(dir / "end.png");
  bool black = true;
  for (size_t i = 0; i < end.pixels.size(); ++i) black = black && (end.indexed || i % 4 == 3 || end.pixels[i] == 0);
  if (end.indexed) {
    for (const uint8_t index : end.pixels) black = black && end.palette[index] == std::array<uint8_t, 3>{0, 0, 0};
  }
  EXPECT_TRUE(black) << "faded to black";
}

TEST_F(FireballTest, WithoutItsDataSetItSaysWhatIsMissing) {
  EXPECT_EQ(run(dir.string()), 1);
  EXPECT_NE(testing_drive::read_host(dir / "stderr").find("ZELPAL.MCC"), std::string::npos);
}

}  // namespace
