// The PC speaker through SDL audio: what the PC's speaker plays (its tones and its bell), as the square
// wave of host/square_wave.h, a little behind PC time so that each tone's end is known before it is heard
// and its fade out can come first.
#pragma once
#include <cstdint>
#include <span>

#include "host/square_wave.h"
#include "platform/host_seam.h"

namespace host {

class Speaker {
 public:
  static constexpr int kSampleRate = SquareWave::kSampleRate;
  static constexpr int16_t kAmplitude = SquareWave::kAmplitude;  // at full volume

  // Opens the default audio output; without one the speaker stays silent (and says so once). The
  // volume is a percentage of the full amplitude, 0 to 100.
  explicit Speaker(int volume = 100);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // The speaker's changes since the last call, oldest first, as the PC's turn hands them over.
  void play(std::span<const pc::SpeakerChange> changes);
  // While held (the window paused or muted) it is silent, though it hears every change; let go, it plays
  // what the PC's speaker plays again.
  void hold(bool held);
  bool audible() const { return device_ != 0; }
  // For what it plays from now on.
  void set_volume(int volume);
  // Sound is still to be heard: a tone sounds, or a change is still to come.
  bool busy() const;

 private:
  // SDL's audio thread, with the device locked.
  static void fill(void* speaker, uint8_t* stream, int bytes);
  int64_t sample_for(pc::Nanoseconds time, int64_t playing, bool first_of_turn);

  uint32_t device_ = 0;
  SpeakerVoices voices_;
  SquareWave wave_;  // shared with the audio thread, under the device's lock
  bool held_ = false;
  bool anchored_ = false;
  pc::Nanoseconds anchor_time_ = 0;  // a PC time and the sample it is heard at
  int64_t anchor_sample_ = 0;
};

}  // namespace host
