// The beep as a queued square wave on SDL's audio output.
#include "host/speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace host {

namespace {

constexpr int kMostWaitingBeeps = 3;

// The audio back ends write their own complaints straight to the process's standard error (a sound
// library's configuration lines when there is no card, a sound server's missing runtime directory);
// while the output is being opened they go nowhere, and one line of ours says what happened.
class StandardErrorSilenced {
 public:
  StandardErrorSilenced() {
    std::cerr.flush();
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
  }
  ~StandardErrorSilenced() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

 private:
  int saved_ = -1;
};

// The device, or 0 with SDL's reason for the failure.
uint32_t open_output(std::string& failure) {
  const StandardErrorSilenced quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure = SDL_GetError();
    return 0;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = Speaker::kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  const uint32_t device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    failure = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return device;
}

}  // namespace

Speaker::Speaker() : samples_(beep_samples()) {
  std::string failure;
  device_ = open_output(failure);
  if (device_ == 0) {
    std::cerr << "korvath-demo: no sound, so the beep is silent (" << failure << ")\n";
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

Speaker::~Speaker() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::beep() {
  if (device_ == 0) return;
  const auto bytes = static_cast<Uint32>(samples_.size() * sizeof(int16_t));
  if (SDL_GetQueuedAudioSize(device_) >= bytes * kMostWaitingBeeps) return;
  SDL_QueueAudio(device_, samples_.data(), bytes);
}

uint32_t Speaker::queued_bytes() const { return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_); }

// The speaker cone is either pushed or pulled: half a period high, half low.
std::vector<int16_t> Speaker::beep_samples() {
  std::vector<int16_t> samples(kSampleRate * kBeepMilliseconds / 1000);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto half_periods = static_cast<int64_t>(std::floor(2.0 * kFrequency * static_cast<double>(i) / kSampleRate));
    samples[i] = half_periods % 2 == 0 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
  }
  return samples;
}

}  // namespace host
