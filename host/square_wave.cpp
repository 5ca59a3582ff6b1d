// The square wave with its faded edges, sample by sample.
#include "host/square_wave.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace host {

// Turns pitch changes into samples: change_at queues them in order, and render takes those due
// before computing each sample. The queue doubles as look-ahead for the fade out, so a change must
// arrive kEdgeSamples early for a full fade. SpeakerVoices::apply reports a pitch only when the
// audible one differs, so a program tone changing under a ringing bell yields nothing.
std::optional<double> SpeakerVoices::apply(const pc::SpeakerChange& change) {
  const double before = heard();
  (change.bell ? bell_hz_ : program_hz_) = change.hz;
  if (heard() == before) return std::nullopt;
  return heard();
}

void SquareWave::change_at(int64_t sample, double hz) {
  if (hz == last_hz_) return;
  last_hz_ = hz;
  // Clamping keeps the queue sorted, which take_due_changes and gain rely on by looking at the
  // front alone.
  changes_.push_back({std::max(sample, changes_.empty() ? position_ : changes_.back().sample), hz});
}

void SquareWave::take_due_changes() {
  while (!changes_.empty() && changes_.front().sample <= position_) {
    hz_ = changes_.front().hz;
    started_ = position_;
    phase_ = 0;
    changes_.pop_front();
  }
}

// A raised cosine over the edge's samples at each end of the tone, the sample's middle taken.
double SquareWave::gain() const {
  const auto edge = [](int64_t samples_from_end) {
    if (samples_from_end >= kEdgeSamples) return 1.0;
    const double s = std::sin(std::numbers::pi / 2 * (static_cast<double>(samples_from_end) + 0.5) / kEdgeSamples);
    return s * s;
  };
  // With a change at sample 100, position 99 gives 0, the quietest step.
  const int64_t to_end = changes_.empty() ? std::numeric_limits<int64_t>::max() : changes_.front().sample - position_ - 1;
  return std::min(edge(position_ - started_), edge(to_end));
}

void SquareWave::render(std::span<int16_t> out) {
  for (int16_t& sample : out) {
    take_due_changes();
    if (hz_ <= 0) {
      sample = 0;
    } else {
      const double level = gain() * amplitude_;
      sample = static_cast<int16_t>(std::lround(phase_ < 0.5 ? level : -level));
      phase_ += hz_ / kSampleRate;
      phase_ -= std::floor(phase_);
    }
    ++position_;
  }
}

}  // namespace host
