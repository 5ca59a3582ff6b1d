// The speaker's square wave on SDL's audio output, PC time laid onto the output's samples.
#include "host/speaker.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "host/program_name.h"
#include "host/standard_error_silenced.h"

namespace host {

namespace {

// How far behind PC time the sound runs: enough for a fade out, and for the turns of a busy program.
constexpr int64_t kLatencySamples = Speaker::kSampleRate * 25 / 1000;
// Further ahead than this (the output stalled, the clocks drifted apart), PC time is laid on again.
constexpr int64_t kMostAheadSamples = kLatencySamples + Speaker::kSampleRate / 4;
constexpr int kBufferSamples = 512;

// The device, or 0 with SDL's reason for the failure.
uint32_t open_output(std::string& failure, SDL_AudioCallback fill, void* speaker) {
  const StandardErrorSilenced quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure = SDL_GetError();
    return 0;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = Speaker::kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = fill;
  wanted.userdata = speaker;
  const uint32_t device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    failure = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return device;
}

}  // namespace

Speaker::Speaker(int volume) {
  set_volume(volume);
  std::string failure;
  device_ = open_output(failure, [](void* speaker, Uint8* stream, int bytes) { fill(speaker, stream, bytes); }, this);
  if (device_ == 0) {
    std::cerr << program_name() << ": no sound, so the speaker is silent (" << failure << ")\n";
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

Speaker::~Speaker() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::fill(void* speaker, uint8_t* stream, int bytes) {
  static_cast<Speaker*>(speaker)->wave_.render(std::span(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 2));
}

// PC time keeps its own pace against the output's: a change is heard the same time after the one it
// was laid on with, unless that would be too soon to fade, or (for the first of a turn's changes, which
// happened about now) too far ahead.
int64_t Speaker::sample_for(pc::Nanoseconds time, int64_t playing, bool first_of_turn) {
  const int64_t sample = anchor_sample_ + (time - anchor_time_) * kSampleRate / 1'000'000'000;
  const bool too_far = first_of_turn && sample > playing + kMostAheadSamples;
  if (anchored_ && sample >= playing + SquareWave::kEdgeSamples && !too_far) return sample;
  anchored_ = true;
  anchor_time_ = time;
  anchor_sample_ = playing + kLatencySamples;
  return anchor_sample_;
}

void Speaker::play(std::span<const pc::SpeakerChange> changes) {
  if (device_ == 0 || changes.empty()) return;
  SDL_LockAudioDevice(device_);
  bool first = true;
  for (const pc::SpeakerChange& change : changes) {
    const auto heard = voices_.apply(change);
    if (!heard || held_) continue;
    wave_.change_at(sample_for(change.at, wave_.position(), first), *heard);
    first = false;
  }
  SDL_UnlockAudioDevice(device_);
}

// Both edges fade like a tone's; the PC time laid on the output is laid on again after the hold.
void Speaker::hold(bool held) {
  if (device_ == 0 || held == held_) return;
  SDL_LockAudioDevice(device_);
  held_ = held;
  wave_.change_at(wave_.position() + SquareWave::kEdgeSamples, held ? 0 : voices_.heard());
  anchored_ = false;
  SDL_UnlockAudioDevice(device_);
}

void Speaker::set_volume(int volume) {
  const auto amplitude = static_cast<int16_t>(kAmplitude * std::clamp(volume, 0, 100) / 100);
  if (device_ != 0) SDL_LockAudioDevice(device_);
  wave_.set_amplitude(amplitude);
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

bool Speaker::busy() const {
  if (device_ == 0) return false;
  SDL_LockAudioDevice(device_);
  const bool busy = wave_.busy();
  SDL_UnlockAudioDevice(device_);
  return busy;
}

}  // namespace host
