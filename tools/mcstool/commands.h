// The subcommands of mcstool, each given its arguments already read from the command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

namespace tools {

using std::filesystem::path;

struct Offset {
  int16_t x = 0, y = 0;
};

void command_info(const path& frame_file, std::ostream& out);
void command_to_png(const path& frame_file, const std::optional<path>& palette_file, int frame, const path& png);
// One frame from each picture, in order, each with its offset.
void command_from_png(const std::vector<path>& pngs, const path& frame_file, const std::vector<Offset>& offsets);
void command_palette(const path& input, const path& output);
void command_screen(const path& input, const path& output);
void command_sheet(const path& dir, const std::optional<path>& palette_file, int scale, const path& png);

}  // namespace tools
