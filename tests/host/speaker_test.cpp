// The window's speaker, heard through SDL's disk audio driver, which writes what would be played into a file.
#include "host/speaker.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/host/tone.h"

namespace {

namespace fs = std::filesystem;

// What the speaker plays of the changes given, through SDL's disk driver, which plays in real time.
std::vector<int16_t> played(const std::vector<pc::SpeakerChange>& changes, int volume = 100) {
  const fs::path file = fs::temp_directory_path() / ("speaker_test_" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    host::Speaker speaker(volume);
    EXPECT_TRUE(speaker.audible()) << SDL_GetError();
    speaker.play(changes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (speaker.busy() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // and a little silence
  }
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  std::vector<int16_t> samples = host_test::read_samples(file);
  fs::remove(file);
  return samples;
}

TEST(Speaker, TheBellIsASquareWaveNear900HzForAFifthOfASecondAtItsVolume) {
  for (const int volume : {100, 30}) {
    SCOPED_TRACE("volume " + std::to_string(volume));
    const auto tone = host_test::first_tone(played({{0, 1193182.0 / 1331, true}, {200'000'000, 0, true}}, volume),
                                            host::Speaker::kSampleRate);
    ASSERT_TRUE(tone) << "no sound in the recording";
    EXPECT_NEAR(tone->frequency, 900, 15);
    EXPECT_NEAR(tone->seconds, 0.2, 0.01);
    EXPECT_EQ(tone->high, host::Speaker::kAmplitude * volume / 100);
    EXPECT_EQ(tone->low, -host::Speaker::kAmplitude * volume / 100);
    EXPECT_GT(tone->square_share, 0.99);
  }
}

// Tones laid on the output in PC time, each faded in and out so that neither end clicks; the bell over
// the program's tone leaves the tone's pitch to come back after it.
TEST(Speaker, TonesKeepTheirPitchAndLengthAndStartAndStopWithoutAClick) {
  constexpr pc::Nanoseconds kMs = 1'000'000;
  const std::vector<int16_t> samples = played({{0, 440, false}, {150 * kMs, 0, false}, {400 * kMs, 1000, false},
                                               {450 * kMs, 0, false}});
  const auto first = host_test::first_tone(samples, host::Speaker::kSampleRate);
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->frequency, 440, 4.4);
  EXPECT_NEAR(first->seconds, 0.150, 0.001);
  const host_test::Edges edges = host_test::edges_of_first_tone(samples, host::Speaker::kAmplitude);
  EXPECT_LE(edges.first_level, host::Speaker::kAmplitude / 20) << "a click at the start";
  EXPECT_LE(edges.last_level, host::Speaker::kAmplitude / 20) << "a click at the end";
  EXPECT_GE(edges.rise_samples, host::Speaker::kSampleRate / 2000) << "rises within half a millisecond";
  EXPECT_GE(edges.fall_samples, host::Speaker::kSampleRate / 2000) << "falls within half a millisecond";
  // The second tone comes the PC's quarter of a second after the first ended.
  const size_t second_start = static_cast<size_t>(edges.end) + host::Speaker::kSampleRate / 5;
  const auto second = host_test::first_tone({samples.begin() + static_cast<ptrdiff_t>(second_start), samples.end()},
                                            host::Speaker::kSampleRate);
  ASSERT_TRUE(second);
  EXPECT_NEAR(second->frequency, 1000, 10);
  EXPECT_NEAR(second->seconds, 0.050, 0.001);
  EXPECT_NEAR(static_cast<double>(second->start + static_cast<ptrdiff_t>(second_start) - edges.begin) / host::Speaker::kSampleRate,
              0.400, 0.001);
}

// A paused window holds the speaker silent, the tone it played fading out; let go, the tone comes back.
TEST(Speaker, HeldItIsSilentAndLetGoItPlaysOn) {
  const fs::path file = fs::temp_directory_path() / ("speaker_hold_" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    host::Speaker speaker;
    ASSERT_TRUE(speaker.audible()) << SDL_GetError();
    speaker.play(std::vector<pc::SpeakerChange>{{0, 440, false}});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    speaker.hold(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(speaker.busy()) << "silent while held";
    speaker.hold(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  const std::vector<int16_t> samples = host_test::read_samples(file);
  fs::remove(file);
  const host_test::Edges first = host_test::edges_of_first_tone(samples, host::Speaker::kAmplitude);
  ASSERT_GT(first.end, first.begin);
  EXPECT_LE(first.last_level, host::Speaker::kAmplitude / 20) << "the pause clicks";
  const auto again = host_test::first_tone({samples.begin() + first.end, samples.end()}, host::Speaker::kSampleRate);
  ASSERT_TRUE(again) << "no tone after the pause";
  EXPECT_NEAR(again->frequency, 440, 5);
}

// What the process writes to its standard error while the function runs.
std::string standard_error_of(const std::function<void()>& function) {
  const fs::path file = fs::temp_directory_path() / ("speaker_stderr_" + std::to_string(::getpid()));
  std::cerr.flush();
  const int saved = ::dup(STDERR_FILENO);
  const int into = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(into, STDERR_FILENO);
  ::close(into);
  function();
  std::cerr.flush();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  fs::remove(file);
  return text.str();
}

// The sound library prints several lines of its own for a device that is not there; only ours shows.
TEST(Speaker, WithoutAnOutputSaysSoInOneLineOfItsOwn) {
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("AUDIODEV", "korvath_no_such_device", 1);
  bool audible = true;
  const std::string said = standard_error_of([&] {
    host::Speaker speaker;
    audible = speaker.audible();
    speaker.play(std::vector<pc::SpeakerChange>{{0, 440, false}});  // silently nothing
  });
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("AUDIODEV");
  EXPECT_FALSE(audible);
  // The message names the program the library runs in, here the test binary.
  EXPECT_EQ(said.rfind("host_tests: no sound, so the speaker is silent (", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
