// The RIFF header, the samples as they are rendered, and the sizes put in when the run ends.
#include "host/wav_recorder.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "support/output_file.h"

namespace host {

namespace {

constexpr int kHeaderBytes = 44;
constexpr int kBytesPerSample = 2;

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

// A WAV file's sizes are 32-bit: about 12 hours of sound at most.
constexpr int64_t kMostSamples = (int64_t{0xFFFFFFFF} - 36) / kBytesPerSample;

}  // namespace

WavRecorder::WavRecorder(std::filesystem::path path) : path_(std::move(path)) {
  try {
    support::check_output_path(path_);
  } catch (const support::OutputError& e) {
    throw WavError(e.what());
  }
  partial_ = path_;
  partial_ += ".part";
  file_ = std::fopen(partial_.c_str(), "wb");
  if (!file_) throw WavError("cannot write the sound recording " + partial_.string() + ": " + std::strerror(errno));
  try {
    const auto h = header(0);
    write(h.data(), h.size());
  } catch (...) {
    discard();
    throw;
  }
}

WavRecorder::~WavRecorder() {
  if (file_) discard();
}

void WavRecorder::discard() {
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ignored;
  std::filesystem::remove(partial_, ignored);
}

void WavRecorder::write(const void* bytes, size_t size) {
  if (std::fwrite(bytes, 1, size, file_) != size) {
    throw WavError("cannot write the sound recording " + partial_.string() + ": " + std::strerror(errno));
  }
}

int64_t WavRecorder::sample_at(pc::Nanoseconds time) {
  return (time * SquareWave::kSampleRate + 500'000'000) / 1'000'000'000;
}

void WavRecorder::render_until(int64_t sample) {
  std::array<int16_t, 4096> block;
  sample = std::min(sample, kMostSamples);
  while (written_ < sample) {
    const auto count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), sample - written_));
    wave_.render(std::span(block.data(), count));
    std::array<uint8_t, block.size() * kBytesPerSample> bytes;
    for (size_t i = 0; i < count; ++i) put16(&bytes[i * kBytesPerSample], static_cast<uint16_t>(block[i]));
    write(bytes.data(), count * kBytesPerSample);
    written_ += static_cast<int64_t>(count);
  }
}

// Rendering runs behind the changes: a tone is rendered only once the change after it is known, so
// that its fade out comes before its end.
void WavRecorder::add(std::span<const pc::SpeakerChange> changes) {
  if (!file_) throw WavError("the sound recording " + path_.string() + " is already finished");
  for (const pc::SpeakerChange& change : changes) {
    const auto heard = voices_.apply(change);
    if (!heard) continue;
    const int64_t sample = sample_at(change.at);
    render_until(sample - SquareWave::kEdgeSamples);
    wave_.change_at(sample, *heard);
  }
}

void WavRecorder::finish(pc::Nanoseconds end) {
  if (!file_) throw WavError("the sound recording " + path_.string() + " is already finished");
  try {
    const int64_t last = sample_at(end);
    wave_.change_at(last, 0);  // the sound stops with the run, fading out before it
    render_until(last);
    const auto h = header(static_cast<uint32_t>(written_));
    if (std::fseek(file_, 0, SEEK_SET) != 0) throw WavError("cannot finish " + partial_.string() + ": " + std::strerror(errno));
    write(h.data(), h.size());
    if (std::fclose(file_) != 0) {
      file_ = nullptr;
      throw WavError("cannot finish " + partial_.string() + ": " + std::strerror(errno));
    }
    file_ = nullptr;
  } catch (...) {
    if (file_) discard();
    else {
      std::error_code ignored;
      std::filesystem::remove(partial_, ignored);
    }
    throw;
  }
  std::error_code error;
  std::filesystem::rename(partial_, path_, error);
  if (error) throw WavError("cannot move " + partial_.string() + " to " + path_.string() + ": " + error.message());
}

}  // namespace host
