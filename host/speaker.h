// The PC speaker's beep through SDL audio: a short square wave near 900 Hz.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

class Speaker {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr double kFrequency = 1193182.0 / 1331;  // the timer divisor a PC BIOS beeps with
  static constexpr int kBeepMilliseconds = 200;
  static constexpr int16_t kAmplitude = 8000;  // at full volume

  // Opens the default audio output; without one the speaker stays silent (and says so once). The
  // volume is a percentage of the full amplitude, 0 to 100.
  explicit Speaker(int volume = 100);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Queues one beep; beeps that come faster than they play wait, up to a few.
  void beep();
  bool audible() const { return device_ != 0; }
  // For the beeps from now on.
  void set_volume(int volume) { samples_ = beep_samples(volume); }
  // Sound still waiting to be played.
  uint32_t queued_bytes() const;

  // One beep as signed 16-bit mono samples at kSampleRate, at a volume of 0 to 100 per cent.
  static std::vector<int16_t> beep_samples(int volume = 100);

 private:
  uint32_t device_ = 0;
  std::vector<int16_t> samples_;
};

}  // namespace host
