// The demo reads its palette and frame files from drive C:; without them the program itself runs on a
// black screen, so the host says so before the PC starts.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace demo {

// A warning for the user when `dir` lacks the demo's palette (ZELPAL.MCC) or frame files (.MCS), matched
// without regard to case as DOS matches them; nothing when both are there. `sample_data` is where the
// build wrote the sample data set, named relative to the current directory when it lies below it.
std::optional<std::string> missing_data_warning(const std::filesystem::path& dir,
                                                const std::filesystem::path& sample_data);

}  // namespace demo
