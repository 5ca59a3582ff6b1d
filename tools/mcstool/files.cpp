// Input files of mcstool, checked as they are read.
#include "tools/mcstool/files.h"

#include <set>
#include <string>

#include "platform/vga_dac.h"
#include "helpers/helpers.h"
#include "support/english.h"
#include "support/input_file.h"

namespace tools {

// Failures raised by the support and lib readers leave these functions as ToolError, so the
// commands have one kind of exception for a refused input. Frame files and palettes pass through
// read_input with the byte limit of their format, and only then are the bytes decoded or checked;
// pictures go straight to the PNG reader. The two palette conversions at the end touch no files
// and work on values already read.
std::vector<uint8_t> read_input(const std::filesystem::path& path, support::InputLimit limit) {
  try {
    return support::read_input_file(path, limit);
  } catch (const support::InputError& e) {
    throw ToolError(e.what());
  }
}

bool is_png_input(const std::filesystem::path& path) {
  try {
    return support::is_png_file(path);
  } catch (const support::InputError& e) {
    throw ToolError(e.what());
  }
}

// Kept apart from the reading so that a caller which also needs the raw bytes, as command_info
// does, reads the file once. The path serves only the message.
lib::SpriteSetFile decode_frame_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  try {
    return lib::decode_sprite_file(bytes);
  } catch (const lib::FrameFileError& e) {
    throw ToolError(path.string() + " is not a valid frame file: " + e.what());
  }
}

lib::SpriteSetFile read_frame_file(const std::filesystem::path& path) {
  return decode_frame_file(path, read_input(path, kFrameFileLimit));
}

Palette read_palette_file(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = read_input(path, kPaletteFileLimit);
  if (const std::optional<std::string> fault = lib::palette_file_fault(bytes)) {
    throw ToolError(path.string() + " is not a palette file: " + *fault);
  }
  Palette palette;
  // The length comes from the input; the limit given to read_input equals the array's size, so the
  // copy cannot run past its end.
  std::copy(bytes.begin(), bytes.end(), palette.begin());
  return palette;
}

support::PngImage read_png_file(const std::filesystem::path& path) {
  try {
    return support::read_png(path);
  } catch (const support::PngError& e) {
    throw ToolError(e.what());  // names the file already
  }
}

support::PngImage read_indexed_png(const std::filesystem::path& path) {
  support::PngImage image = read_png_file(path);
  if (image.indexed) return image;
  // From here the picture is refused either way; the colours are counted only to choose the more
  // useful message.
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    colours.insert(uint32_t{image.pixels[i]} << 24 | uint32_t{image.pixels[i + 1]} << 16 |
                   uint32_t{image.pixels[i + 2]} << 8 | image.pixels[i + 3]);
  }
  if (colours.size() > 256) {
    throw ToolError(path.string() + " has " + std::to_string(colours.size()) +
                    " colours; a frame or palette takes at most 256 (save it as an indexed PNG)");
  }
  throw ToolError(path.string() +
                  " is not an indexed PNG: its pixels are colours, not palette indices (save it with a palette)");
}

std::vector<support::Rgb> palette_to_rgb(const Palette& palette) {
  std::vector<support::Rgb> out(256);
  for (size_t i = 0; i < 256; ++i) {
    out[i] = {pc::dac_to_8bit(palette[3 * i]), pc::dac_to_8bit(palette[3 * i + 1]), pc::dac_to_8bit(palette[3 * i + 2])};
  }
  return out;
}

Palette palette_from_rgb(const std::vector<support::Rgb>& colours) {
  Palette out{};
  // Colours past 256 are ignored, and missing ones stay 0, which is black. A component of 255 is
  // stored as 63.
  for (size_t i = 0; i < colours.size() && i < 256; ++i) {
    for (size_t c = 0; c < 3; ++c) out[3 * i + c] = narrow_component(colours[i][c]);
  }
  return out;
}

}  // namespace tools
