// Reading the inputs of mcstool: whole files, frame files, palette files and PNG pictures, each
// refused with a message that names the file and what is wrong with it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "services/pal.h"
#include "platform/vga_dac.h"
#include "support/error.h"
#include "support/output_file.h"
#include "support/input_file.h"
#include "support/png.h"
#include "helpers/frame_file.h"

namespace tools {

// An input mcstool refuses, with what is wrong with it.
class ToolError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

// Every output of mcstool goes under the output rule (support/output_file.h), "-" meaning standard output.
constexpr support::Dash kOutputDash = support::Dash::kStandardOutput;

using lib::kPaletteBytes;
using Palette = std::array<uint8_t, kPaletteBytes>;  // 256 colours, 6-bit red, green, blue

// The most bytes each of mcstool's inputs may have: a larger one is refused before it is read.
inline constexpr support::InputLimit kFrameFileLimit{lib::kFramePrefixBytes + lib::kMaxSpriteSetBytes, "a frame file"};
inline constexpr support::InputLimit kPaletteFileLimit{kPaletteBytes, "a palette file"};

// The whole file, once it is known to be a regular file within the limit of its format; ToolError
// otherwise.
std::vector<uint8_t> read_input(const std::filesystem::path& path, support::InputLimit limit);
// Whether the file is a PNG picture, from its first bytes.
bool is_png_input(const std::filesystem::path& path);
lib::SpriteSetFile decode_frame_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
lib::SpriteSetFile read_frame_file(const std::filesystem::path& path);
Palette read_palette_file(const std::filesystem::path& path);
support::PngImage read_png_file(const std::filesystem::path& path);
// The picture must be indexed: a palette of at most 256 colours and one index a pixel.
support::PngImage read_indexed_png(const std::filesystem::path& path);

// The little-endian word at byte `at`; throws std::out_of_range past the end.
inline uint16_t word_at(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

// 6-bit DAC components and the 8-bit components of a PNG: widening (pc::dac_to_8bit, as the display
// does) repeats the top bits, so narrowing (dropping the two low bits) gives back every 6-bit value.
inline uint8_t narrow_component(uint8_t eight_bit) { return static_cast<uint8_t>(eight_bit >> 2); }

std::vector<support::Rgb> palette_to_rgb(const Palette& palette);
Palette palette_from_rgb(const std::vector<support::Rgb>& colours);

}  // namespace tools
