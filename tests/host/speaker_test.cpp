// The beep, heard through SDL's disk audio driver, which writes what would be played into a file.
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

#include "tests/host/tone.h"

namespace {

namespace fs = std::filesystem;

// One beep at a volume, as the disk driver wrote it.
std::optional<host_test::Tone> beep_heard(int volume) {
  const fs::path file = fs::temp_directory_path() / ("speaker_test_" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    host::Speaker speaker(volume);
    EXPECT_TRUE(speaker.audible()) << SDL_GetError();
    speaker.beep();
    // The disk driver plays in real time: wait until the beep has left the queue, and a little silence.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (speaker.queued_bytes() > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  const auto tone = host_test::first_tone(host_test::read_samples(file), host::Speaker::kSampleRate);
  fs::remove(file);
  return tone;
}

TEST(Speaker, BeepsASquareWaveNear900HzForAFifthOfASecondAtItsVolume) {
  for (const int volume : {100, 30}) {
    SCOPED_TRACE("volume " + std::to_string(volume));
    const auto tone = beep_heard(volume);
    ASSERT_TRUE(tone) << "no sound in the recording";
    EXPECT_NEAR(tone->frequency, 900, 15);
    EXPECT_NEAR(tone->seconds, 0.2, 0.01);
    EXPECT_EQ(tone->high, host::Speaker::kAmplitude * volume / 100);
    EXPECT_EQ(tone->low, -host::Speaker::kAmplitude * volume / 100);
    EXPECT_GT(tone->square_share, 0.99);
  }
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
    speaker.beep();  // silently nothing
  });
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("AUDIODEV");
  EXPECT_FALSE(audible);
  // The message names the program the library runs in, here the test binary.
  EXPECT_EQ(said.rfind("host_tests: no sound, so the beep is silent (", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
