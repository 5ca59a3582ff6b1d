// info, to-png and from-png: frame files shown, exported and made from indexed PNG pictures.
#include <cstdio>
#include <string>

#include "support/english.h"
#include "demo/move_table.h"
#include "helpers/png_frame.h"
#include "tools/mcstool/commands.h"
#include "video/spr.h"
#include "tools/mcstool/files.h"
#include "video/frame_header.h"

namespace tools {
namespace {

// Each command reads and checks all its input before it produces output, so a refused file leaves
// nothing half written. The info command needs both the raw bytes and the decoded frames, because
// it prints some words of the file straight from the bytes. The PNG commands go through lib's
// decoder and encoder and hand the result to the support writers, which share one rule for "-" as
// the output name.
std::string padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string hex16(uint16_t value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%04X", value);
  return buffer;
}

// A palette beside the frame file, as the demo keeps them, when none is named.
path palette_for(const path& frame_file, const std::optional<path>& palette_file) {
  if (palette_file) return *palette_file;
  const path beside = frame_file.parent_path() / demo::kPaletteFile;
  // With an error code the test does not throw; a directory that cannot be examined counts as
  // having no palette.
  std::error_code error;
  if (std::filesystem::exists(beside, error)) return beside;
  throw ToolError("no palette for " + frame_file.string() + ": name one with --palette FILE.MCC");
}

}  // namespace

void command_info(const path& frame_file, std::ostream& out) {
  const std::vector<uint8_t> bytes = read_input(frame_file, kFrameFileLimit);
  const lib::SpriteSetFile file = decode_frame_file(frame_file, bytes);
  // The length is two little-endian words, low word first: 0x0200 at byte 2 and 0x0001 at byte 4
  // give 0x10200, or 66048.
  const uint32_t body = word_at(bytes, 2) | (uint32_t{word_at(bytes, 4)} << 16);
  out << frame_file.filename().string() << ": prefix word " << hex16(file.tag) << ", body " << body << " bytes, "
      << support::counted(file.frames.size(), "frame") << "\n";
  out << "frame  pixels  width  height  x-off  y-off  mirror-x  facing  reserved\n";
  for (size_t i = 0; i < file.frames.size(); ++i) {
    const lib::FrameImage& f = file.frames[i];
    // The headers follow the prefix back to back, and the first word of each is the pixel offset
    // printed here.
    const uint16_t pixel_offset = word_at(bytes, lib::kFramePrefixBytes + i * lib::kFrameHeaderBytes);
    // Each width is that of the column's heading with its leading spaces, such as 8 for "
    // pixels"; change the two together.
    out << padded(std::to_string(i), 5) << padded(std::to_string(pixel_offset), 8)
        << padded(std::to_string(f.width), 7) << padded(std::to_string(f.height), 8)
        << padded(std::to_string(f.x_offset), 7) << padded(std::to_string(f.y_offset), 7)
        << padded(std::to_string(f.mirrored_x_offset), 10) << padded(std::to_string(f.natural_facing), 8)
        << padded(hex16(f.reserved), 10) << "\n";
  }
}

void command_to_png(const path& frame_file, const std::optional<path>& palette_file, int frame, const path& png) {
  const lib::SpriteSetFile file = read_frame_file(frame_file);
  const Palette palette = read_palette_file(palette_for(frame_file, palette_file));
  // A negative frame number becomes a huge size_t in the cast, so this one test refuses it as
  // well.
  if (static_cast<size_t>(frame) >= file.frames.size()) {
    throw ToolError(frame_file.string() + " has " + support::counted(file.frames.size(), "frame") + "; there is no frame " +
                    std::to_string(frame));
  }
  const lib::FrameImage& f = file.frames[static_cast<size_t>(frame)];
  if (f.width <= 0 || f.height <= 0) {
    throw ToolError("frame " + std::to_string(frame) + " of " + frame_file.string() + " is empty (" +
                    std::to_string(f.width) + " by " + std::to_string(f.height) + "); there is no picture to write");
  }
  support::write_output_with(png, kOutputDash, [&](support::OutputFile& out) {
    support::write_png_indexed(out, f.width, f.height, f.pixels, palette_to_rgb(palette), lib::kTransparentColour);
  });
}

void command_from_png(const std::vector<path>& pngs, const path& frame_file, const std::vector<Offset>& offsets) {
  lib::SpriteSetFile file;
  for (size_t i = 0; i < pngs.size(); ++i) {
    // Indexes offsets by picture without a check: the caller must supply one offset for each
    // picture, as frame_offsets does.
    file.frames.push_back(lib::frame_from_png(read_indexed_png(pngs[i]), pngs[i].string(), offsets[i].x, offsets[i].y));
  }
  // Encoding finishes before the output is touched, so frames that do not fit never reach
  // write_output.
  std::vector<uint8_t> bytes;
  try {
    bytes = lib::encode_sprite_file(file);
  } catch (const lib::FrameFileError& e) {
    throw ToolError(frame_file.string() + " cannot hold these frames: " + e.what());
  }
  support::write_output(frame_file, bytes, kOutputDash);
}

}  // namespace tools
