// The beep, heard through SDL's disk audio driver, which writes what would be played into a file.
#include "host/speaker.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/host/tone.h"

namespace {

namespace fs = std::filesystem;

TEST(Speaker, BeepsASquareWaveNear900HzForAFifthOfASecond) {
  const fs::path file = fs::temp_directory_path() / ("speaker_test_" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    host::Speaker speaker;
    ASSERT_TRUE(speaker.audible()) << SDL_GetError();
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
  ASSERT_TRUE(tone) << "no sound in the recording";
  EXPECT_NEAR(tone->frequency, 900, 15);
  EXPECT_NEAR(tone->seconds, 0.2, 0.01);
  EXPECT_EQ(tone->high, host::Speaker::kAmplitude);
  EXPECT_EQ(tone->low, -host::Speaker::kAmplitude);
  EXPECT_GT(tone->square_share, 0.99);
}

}  // namespace
