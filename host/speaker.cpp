// The beep as a queued square wave on SDL's audio output.
#include "host/speaker.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "host/program_name.h"
#include "host/standard_error_silenced.h"

namespace host {

namespace {

constexpr int kMostWaitingBeeps = 3;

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

Speaker::Speaker(int volume) : samples_(beep_samples(volume)) {
  std::string failure;
  device_ = open_output(failure);
  if (device_ == 0) {
    std::cerr << program_name() << ": no sound, so the beep is silent (" << failure << ")\n";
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
std::vector<int16_t> Speaker::beep_samples(int volume) {
  const auto amplitude = static_cast<int16_t>(kAmplitude * std::clamp(volume, 0, 100) / 100);
  std::vector<int16_t> samples(kSampleRate * kBeepMilliseconds / 1000);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto half_periods = static_cast<int64_t>(std::floor(2.0 * kFrequency * static_cast<double>(i) / kSampleRate));
    samples[i] = half_periods % 2 == 0 ? amplitude : static_cast<int16_t>(-amplitude);
  }
  return samples;
}

}  // namespace host
