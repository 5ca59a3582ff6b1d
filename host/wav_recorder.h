// A WAV file of what the PC speaker played: 16-bit mono PCM at 48 kHz from PC time 0 (power-on) to the
// end of the run, rendered in PC time as the window plays it (host/square_wave.h), so a headless run's
// sound can be heard and measured. Written to "<path>.part" and renamed into place when finished.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "host/square_wave.h"
#include "platform/host_seam.h"
#include "support/error.h"

namespace host {

class WavError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

class WavRecorder {
 public:
  // Opens the partial file. Throws WavError when it cannot be written.
  explicit WavRecorder(std::filesystem::path path);
  // Without finish() the partial file is removed.
  ~WavRecorder();
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // The speaker's changes, in order.
  void add(std::span<const pc::SpeakerChange> changes);
  // The sound up to the end of the run, and the file into place.
  void finish(pc::Nanoseconds end);

  static int64_t sample_at(pc::Nanoseconds time);

 private:
  void render_until(int64_t sample);
  void write(const void* bytes, size_t size);
  void discard();

  std::filesystem::path path_, partial_;
  std::FILE* file_ = nullptr;
  SpeakerVoices voices_;
  SquareWave wave_;
  int64_t written_ = 0;  // samples in the file
};

}  // namespace host
