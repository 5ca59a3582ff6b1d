// A WAV file of what the PC speaker played: 16-bit mono PCM at 48 kHz from PC time 0 (power-on) to the
// end of the run, rendered in PC time as the window plays it (host/square_wave.h), so a headless run's
// sound can be heard and measured. The speaker's changes are kept as they come and the sound rendered
// when the run ends, through the output rule (support/output_file.h).
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/host_seam.h"

namespace host {

class WavRecorder {
 public:
  // Checks the output as it will be written at the end. Throws support::OutputError.
  explicit WavRecorder(std::filesystem::path path);

  // The speaker's changes, in order.
  void add(std::span<const pc::SpeakerChange> changes);
  // Writes the sound up to the end of the run. Throws support::OutputError, leaving what was there.
  void finish(pc::Nanoseconds end);

  static int64_t sample_at(pc::Nanoseconds time);

 private:
  std::filesystem::path path_;
  std::vector<pc::SpeakerChange> changes_;
};

}  // namespace host
