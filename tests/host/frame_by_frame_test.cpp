// Programs that run frame by frame, headless: keys held and let go by the key script, polls that return
// at once, the ways a run ends, and the speaker's tones in the trace and in a WAV recording.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/helpers.h"
#include "helpers/keys.h"
#include "helpers/sound.h"
#include "helpers/timing.h"
#include "host/key_script.h"
#include "host/runner.h"
#include "host/square_wave.h"
#include "tests/host/tone.h"
#include "tests/services/drive_fixture.h"
#include "video/scr.h"

namespace {

namespace fs = std::filesystem;

class FrameByFrame : public ::testing::Test {
 protected:
  ~FrameByFrame() override { fs::remove_all(root); }
  std::vector<std::string> lines(const fs::path& path, const std::string& event = "") {
    std::ifstream in(path);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
      if (line.find("\"event\":\"" + event) != std::string::npos) found.push_back(line);
    }
    return found;
  }
  fs::path root = testing_drive::make_temp_directory();
};

TEST(HeldKeyScript, DownUpHoldAndEndAreStepsOfTheirOwn) {
  using Kind = host::KeyStep::Kind;
  const host::KeyScript script = host::parse_key_script("{down Left}{up left}{hold Space 5}{down a}{end}");
  ASSERT_EQ(script.size(), 7u);
  EXPECT_EQ(script[0].kind, Kind::kDown);
  EXPECT_EQ(script[0].held, (pc::MakeCode{0x4B, true}));
  EXPECT_EQ(script[1].kind, Kind::kUp);
  EXPECT_EQ(script[1].held, script[0].held) << "names in any case";
  EXPECT_EQ(script[2].kind, Kind::kDown);
  EXPECT_EQ(script[3].kind, Kind::kWait);
  EXPECT_EQ(script[3].frames, 5u);
  EXPECT_EQ(script[4].kind, Kind::kUp);
  EXPECT_EQ(script[5].held, (pc::MakeCode{0x1E}));
  EXPECT_EQ(script[6].kind, Kind::kEnd);

  const struct {
    const char* script;
    const char* message;
  } bad[] = {
      {"{down Nope}", "{down Nope} in the key script: no key named Nope to hold"},
      {"{hold Left}", "{hold Left} in the key script: a hold is {hold NAME N} with N frames from 0 to 42000"},
      {"{hold Left x}", "{hold Left x} in the key script: a hold is {hold NAME N}"},
      {"{burst}1{down a}{/burst}", "{down a} in the key script inside a burst"},
  };
  for (const auto& b : bad) {
    try {
      host::parse_key_script(b.script);
      ADD_FAILURE() << b.script << " was taken";
    } catch (const korvath::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(b.message, 0), 0u) << e.what();
    }
  }
  // The arrows and the End key keep their names: a verb takes a key after it, and {end} is lower case.
  const host::KeyScript keys = host::parse_key_script("{Down}{UP}{End}{END}{down Down}{end}");
  ASSERT_EQ(keys.size(), 6u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(keys[k].kind, Kind::kKey) << k;
  EXPECT_EQ(keys[4].kind, Kind::kDown);
  EXPECT_EQ(keys[4].held, (pc::MakeCode{0x50, true}));
  EXPECT_EQ(keys[5].kind, Kind::kEnd);
  EXPECT_THROW(host::key_script_keystrokes("{down a}"), korvath::Error);
  EXPECT_THROW(host::key_script_keystrokes("a{end}"), korvath::Error);
}

// A walker: each frame one step while an arrow is held, none otherwise; Q ends. Its place at each frame.
struct Walker {
  std::vector<int> places;
  int operator()() {
    int x = 0;
    for (;;) {
      lib::wait_frames(1);
      if (lib::key_down(lib::keys::kRight)) ++x;
      if (lib::key_down(lib::keys::kLeft)) --x;
      places.push_back(x);
      const std::string key = lib::read_key();
      if (key == "q") return 5;
    }
  }
  int moving_frames(size_t from, size_t to) const {
    int moving = 0;
    for (size_t k = from + 1; k < to && k < places.size(); ++k) moving += places[k] != places[k - 1];
    return moving;
  }
};

TEST_F(FrameByFrame, AHeldKeyWalksEachFrameUntilItIsLetGo) {
  Walker walker;
  host::Runner runner({.drive_c = root, .keys = "{wait 10}{hold Right 35}{wait 20}{down Left}{wait 10}{up Left}{wait 5}q"});
  EXPECT_EQ(runner.run(std::ref(walker)), 5) << "the program's own status";
  // The script starts at the first look, in the first frame; each frame sees the keys as they are then.
  ASSERT_GE(walker.places.size(), 80u);
  EXPECT_EQ(walker.moving_frames(0, 10), 0) << "nothing held for ten frames";
  EXPECT_EQ(walker.places[10], 1);
  EXPECT_EQ(walker.places[44], 35) << "35 frames held, a step each";
  EXPECT_EQ(walker.moving_frames(44, 65), 0) << "let go: it stands";
  EXPECT_EQ(walker.places[74], 25) << "ten steps back";
  EXPECT_EQ(walker.moving_frames(74, walker.places.size()), 0);
}

TEST_F(FrameByFrame, AnEmptyPollReturnsAtOnceAndTheScriptsKeysComeAtTheirTimes) {
  std::vector<pc::Nanoseconds> polls;
  pc::Nanoseconds q_at = 0;
  host::Runner runner({.drive_c = root, .keys = "{wait 70}q"});
  runner.run([&] {
    for (;;) {
      const pc::Nanoseconds before = lib::pc_time();
      const std::string key = lib::read_key();
      if (polls.size() < 3) polls.push_back(lib::pc_time() - before);
      if (key == "q") {
        q_at = lib::pc_time();
        return 0;
      }
    }
  });
  ASSERT_EQ(polls.size(), 3u);
  for (const pc::Nanoseconds poll : polls) EXPECT_EQ(poll, pc::Machine::kIdleKeyboardPollCost);
  EXPECT_NEAR(static_cast<double>(q_at), 1e9, 20'000) << "a second after the first read";
}

TEST_F(FrameByFrame, WithoutAScriptTheProgramsOwnStatusIsKept) {
  host::Runner runner({.drive_c = root});
  EXPECT_EQ(runner.run([] {
    for (int i = 0; i < 100; ++i) lib::read_key();
    return 7;
  }), 7);
}

// A program showing the same page while it polls sits idle: the run ends a second after it began to.
// One that changes its picture each frame, or plays a tune, is busy until the frame limit.
TEST_F(FrameByFrame, ARunEndsOnceTheProgramSitsIdleOrAtTheFrameLimit) {
  pc::Nanoseconds first_read = 0;
  const auto idle = [&] {
    lib::ScrInit();
    first_read = lib::pc_time();
    for (;;) lib::read_key();
    return 3;
  };
  {
    host::Runner runner({.drive_c = root});
    EXPECT_EQ(runner.run(idle), 0);
    EXPECT_NEAR(static_cast<double>(runner.machine().clock().now() - first_read), 1e9, 0.03e9);
  }
  const auto fading = [&] {
    lib::ScrInit();
    first_read = lib::pc_time();
    for (uint8_t level = 0;; ++level) {
      lib::machine().vga().dac().set_colour(0, {static_cast<uint8_t>(level & 63), 0, 0});
      lib::wait_frames(1);
      lib::read_key();
    }
    return 3;
  };
  host::Runner runner({.drive_c = root, .frames = 300});
  EXPECT_EQ(runner.run(fading), 0);
  EXPECT_NEAR(static_cast<double>(runner.machine().clock().now()), 300e9 / 70, 0.05e9);

  host::Runner ended({.drive_c = root, .keys = "{wait 35}{end}"});
  EXPECT_EQ(ended.run(fading), 0);
  EXPECT_NEAR(static_cast<double>(ended.machine().clock().now() - first_read), 0.5e9, 0.03e9);

  host::Runner tune({.drive_c = root});
  EXPECT_EQ(tune.run([] {
    lib::play_tune("MB T120 L4 CDEFGAB");  // seven half seconds, the last note silent for its last 1/16 s
    for (;;) lib::read_key();
    return 3;
  }), 0);
  EXPECT_NEAR(static_cast<double>(tune.machine().clock().now()), 4.4375e9, 0.03e9) << "idle once the tune is over";
}

// A program's tones, as a program of the time played them, and the bell: the trace has a line for each
// tone and keeps the bell's own line; the WAV file holds each at its pitch and for its length.
TEST_F(FrameByFrame, TonesReachTheTraceAndTheWavRecordingAtTheirPitchAndLength) {
  const fs::path trace = root / "run.jsonl", wav = root / "run.wav";
  host::Runner runner({.drive_c = root, .record_sound = wav, .trace = trace.string()});
  EXPECT_EQ(runner.run([] {
    lib::wait_frames(7);
    lib::play_tone(440, 250);
    lib::wait_frames(14);
    lib::play_tone(2000, 37);
    lib::wait_frames(14);
    lib::machine().beep();
    lib::wait_frames(35);
    return 0;
  }), 0);
  const std::vector<std::string> tones = lines(trace, "tone");
  ASSERT_EQ(tones.size(), 2u);
  // Reading port 0x61 before each write to it takes the PC a microsecond.
  EXPECT_EQ(tones[0], R"({"event":"tone","hz":439.96,"from":85.715,"to":335.716})");
  EXPECT_EQ(lines(trace, "bell").size(), 1u);

  const std::vector<int16_t> samples = host_test::read_samples(wav);
  ASSERT_GT(samples.size(), 22u);
  std::ifstream header(wav, std::ios::binary);
  char riff[44];
  header.read(riff, 44);
  EXPECT_EQ(std::string(riff, 4), "RIFF");
  EXPECT_EQ(std::string(riff + 8, 8), "WAVEfmt ");
  const std::vector<int16_t> sound(samples.begin() + 22, samples.end());  // after the 44-byte header
  EXPECT_NEAR(static_cast<double>(sound.size()) / host::SquareWave::kSampleRate,
              static_cast<double>(runner.machine().clock().now()) / 1e9, 0.001);
  // Each tone where the trace says it was, and the bell after them.
  struct Expected {
    double hz, from, to;  // seconds
  };
  std::vector<Expected> expected;
  for (const std::string& line : tones) {
    Expected e{};
    ASSERT_EQ(std::sscanf(line.c_str(), R"({"event":"tone","hz":%lf,"from":%lf,"to":%lf})", &e.hz, &e.from, &e.to), 3);
    expected.push_back({e.hz, e.from / 1000, e.to / 1000});
  }
  expected.push_back({896.5, 0, 0.2});
  ptrdiff_t from = 0;
  for (const Expected& e : expected) {
    const auto tone = host_test::first_tone({sound.begin() + from, sound.end()}, host::SquareWave::kSampleRate);
    ASSERT_TRUE(tone) << e.hz;
    EXPECT_NEAR(tone->frequency, e.hz, e.hz / 100) << "within 1% of its pitch";
    EXPECT_NEAR(tone->seconds, e.to - e.from, 0.001) << "within a millisecond of its length";
    if (e.from > 0) {
      EXPECT_NEAR(static_cast<double>(from + tone->start) / host::SquareWave::kSampleRate, e.from, 0.001) << e.hz;
    }
    from += tone->start + static_cast<ptrdiff_t>(tone->seconds * host::SquareWave::kSampleRate);
  }
}

TEST_F(FrameByFrame, ASoundRecordingThatCannotBeWrittenIsRefusedBeforeTheRun) {
  EXPECT_THROW(host::Runner({.drive_c = root, .record_sound = root / "no" / "such.wav"}), korvath::Error);
  EXPECT_THROW(host::Runner({.drive_c = root, .record_sound = root}), korvath::Error);
}

}  // namespace
