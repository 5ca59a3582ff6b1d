// The RIFF header and the samples, rendered a block at a time into the output.
#include "host/wav_recorder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/square_wave.h"
#include "support/output_file.h"

namespace host {

namespace {

constexpr int kHeaderBytes = 44;
constexpr int kBytesPerSample = 2;
// A WAV file's sizes are 32-bit: about 12 hours of sound at most.
constexpr int64_t kMostSamples = (int64_t{0xFFFFFFFF} - 36) / kBytesPerSample;

void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

// The canonical 44-byte header of one chunk of 16-bit mono PCM.
std::array<uint8_t, kHeaderBytes> header(uint32_t samples) {
  std::array<uint8_t, kHeaderBytes> h{};
  const uint32_t data_bytes = samples * kBytesPerSample;
  std::memcpy(h.data(), "RIFF", 4);
  put32(h.data() + 4, 36 + data_bytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  put32(h.data() + 16, 16);  // the format chunk's size
  put16(h.data() + 20, 1);   // PCM
  put16(h.data() + 22, 1);   // one channel
  put32(h.data() + 24, SquareWave::kSampleRate);
  put32(h.data() + 28, SquareWave::kSampleRate * kBytesPerSample);
  put16(h.data() + 32, kBytesPerSample);
  put16(h.data() + 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  put32(h.data() + 40, data_bytes);
  return h;
}

// Renders the wave up to a sample into the output, a block at a time.
void render_until(SquareWave& wave, int64_t sample, support::OutputFile& out) {
  std::array<int16_t, 4096> block;
  std::array<uint8_t, block.size() * kBytesPerSample> bytes;
  while (wave.position() < sample) {
    const auto count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), sample - wave.position()));
    wave.render(std::span(block.data(), count));
    for (size_t i = 0; i < count; ++i) put16(&bytes[i * kBytesPerSample], static_cast<uint16_t>(block[i]));
    out.write(std::span<const uint8_t>(bytes.data(), count * kBytesPerSample));
  }
}

}  // namespace

WavRecorder::WavRecorder(std::filesystem::path path) : path_(std::move(path)) { support::check_output(path_); }

int64_t WavRecorder::sample_at(pc::Nanoseconds time) {
  return (time * SquareWave::kSampleRate + 500'000'000) / 1'000'000'000;
}

void WavRecorder::add(std::span<const pc::SpeakerChange> changes) {
  changes_.insert(changes_.end(), changes.begin(), changes.end());
}

// Each tone is rendered once the change after it is known, so that its fade out comes before its end;
// the sound stops with the run, fading out before it.
void WavRecorder::finish(pc::Nanoseconds end) {
  const int64_t last = std::min(sample_at(end), kMostSamples);
  support::OutputFile out(path_);
  const auto h = header(static_cast<uint32_t>(std::max<int64_t>(0, last)));
  out.write(std::span<const uint8_t>(h));
  SpeakerVoices voices;
  SquareWave wave;
  for (const pc::SpeakerChange& change : changes_) {
    const auto heard = voices.apply(change);
    if (!heard) continue;
    const int64_t sample = std::min(sample_at(change.at), last);
    render_until(wave, sample - SquareWave::kEdgeSamples, out);
    wave.change_at(sample, *heard);
  }
  wave.change_at(last, 0);
  render_until(wave, last, out);
  out.commit();
}

}  // namespace host
