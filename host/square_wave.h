// The PC speaker's sound as 16-bit samples, for the window's audio and for WAV recordings alike: the
// square wave of each tone at full level, faded in over its first 0.75 ms and out over its last, so that
// a tone starts and stops without a click (a change of pitch dips through silence the same way). The
// bell sounds over the program's own tone while it rings (SpeakerVoices).
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "platform/host_seam.h"

namespace host {

// The two things the speaker plays, the program's tone and the BIOS's bell, as one pitch heard.
class SpeakerVoices {
 public:
  // The pitch heard from the change on, when it changes what is heard (0: silence).
  std::optional<double> apply(const pc::SpeakerChange& change);
  // The pitch heard now (0: silence).
  double heard() const { return bell_hz_ > 0 ? bell_hz_ : program_hz_; }

 private:
  double program_hz_ = 0, bell_hz_ = 0;
};

class SquareWave {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int16_t kAmplitude = 8000;
  static constexpr int kEdgeSamples = 36;  // 0.75 ms

  // From the given sample on, the pitch is hz (0: silence). Changes come in the order of their samples;
  // one before the samples rendered so far takes effect at once.
  void change_at(int64_t sample, double hz);
  // The full level of the square wave, kAmplitude unless set (a volume).
  void set_amplitude(int16_t amplitude) { amplitude_ = amplitude; }
  // The next samples, from the end of the last call. A fade out starts as soon as the change that ends
  // a tone is known, at most kEdgeSamples before it.
  void render(std::span<int16_t> out);

  int64_t position() const { return position_; }
  // A tone sounds now, or a change is still to come.
  bool busy() const { return hz_ > 0 || !changes_.empty(); }

 private:
  struct Change {
    int64_t sample;
    double hz;
  };
  void take_due_changes();
  double gain() const;

  std::deque<Change> changes_;
  double last_hz_ = 0;  // the pitch after the last change given
  int64_t position_ = 0;
  double hz_ = 0;
  int64_t started_ = 0;  // the sample the tone began at
  double phase_ = 0;     // of the square wave's period, 0 to 1: the first half high
  int16_t amplitude_ = kAmplitude;
};

}  // namespace host
