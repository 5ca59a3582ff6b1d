// The demo reads its palette and frame files from drive C: and checks none of what it reads; a missing or
// damaged file makes a black or red screen with no word of why. So the host looks first and says so,
// before the PC starts, and the program then runs as it always does.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace demo {

// Warnings for the user about the data set in `dir` (empty: the current directory), one sentence each:
// the folder cannot be listed; it lacks the palette (ZELPAL.MCC) or any frame file (.MCS), matched
// without regard to case as DOS matches them; the palette is not 768 bytes of 6-bit values; a frame file
// does not decode; a file cannot be read. `sample_data` is where a sample data set is (named relative to
// the current directory when it lies below it); with none, the warning says how to make one.
std::vector<std::string> data_warnings(const std::filesystem::path& dir,
                                       const std::optional<std::filesystem::path>& sample_data);

// Where this program's sample data set is: beside an installed program (PREFIX/share/korvath/data for
// PREFIX/bin/korvath-demo), else where the build wrote it; nothing when neither is there.
std::optional<std::filesystem::path> sample_data_location(const std::filesystem::path& built);

}  // namespace demo
