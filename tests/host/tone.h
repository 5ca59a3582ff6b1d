// Finding a beep in recorded 16-bit mono audio: where the sound is, how long, its pitch and its levels.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace host_test {

struct Tone {
  ptrdiff_t start = 0;  // the sample it begins at
  double seconds = 0;
  double frequency = 0;
  int16_t high = 0, low = 0;
  double square_share = 0;  // of the samples at one of the two levels
};

inline std::vector<int16_t> read_samples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

// The first stretch of sound (silence is 0); its pitch from the sign changes.
inline std::optional<Tone> first_tone(const std::vector<int16_t>& samples, int sample_rate) {
  const auto sounding = [](int16_t s) { return s != 0; };
  const auto begin = std::find_if(samples.begin(), samples.end(), sounding);
  if (begin == samples.end()) return std::nullopt;
  auto end = begin;
  // A tone ends where a tenth of a second passes in silence.
  const auto gap = static_cast<ptrdiff_t>(sample_rate / 10);
  for (auto it = begin; it != samples.end(); ++it) {
    if (sounding(*it)) end = it + 1;
    else if (it - end > gap) break;
  }
  Tone tone;
  tone.start = begin - samples.begin();
  tone.seconds = static_cast<double>(end - begin) / sample_rate;
  tone.high = *std::max_element(begin, end);
  tone.low = *std::min_element(begin, end);
  int changes = 0, at_levels = 0;
  for (auto it = begin; it != end; ++it) {
    if (it != begin && ((*it > 0) != (*(it - 1) > 0))) ++changes;
    if (*it == tone.high || *it == tone.low) ++at_levels;
  }
  tone.frequency = changes / 2.0 / tone.seconds;
  tone.square_share = static_cast<double>(at_levels) / static_cast<double>(end - begin);
  return tone;
}

// How the first tone begins and ends: the level of its first and last samples, and how many samples it
// takes to reach the full level and to leave it. A click is a first or last sample near the full level.
struct Edges {
  ptrdiff_t begin = 0, end = 0;  // the tone's first sample and the one after its last
  int first_level = 0, last_level = 0;
  ptrdiff_t rise_samples = 0, fall_samples = 0;
};

inline Edges edges_of_first_tone(const std::vector<int16_t>& samples, int16_t full) {
  Edges edges;
  const auto sounding = [](int16_t s) { return s != 0; };
  const auto begin = std::find_if(samples.begin(), samples.end(), sounding);
  if (begin == samples.end()) return edges;
  auto end = std::find_if(begin, samples.end(), [](int16_t s) { return s == 0; });
  edges.begin = begin - samples.begin();
  edges.end = end - samples.begin();
  edges.first_level = std::abs(*begin);
  edges.last_level = std::abs(*(end - 1));
  const auto at_full = [full](int16_t s) { return std::abs(s) == full; };
  edges.rise_samples = std::find_if(begin, end, at_full) - begin;
  edges.fall_samples = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(begin), at_full) -
                       std::make_reverse_iterator(end);
  return edges;
}

}  // namespace host_test
