// Input files read whole, refused with the system's reason in our words: "cannot read ro/a.png:
// permission denied", "cannot read a/b.MCS: there is no folder a".
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/error.h"

namespace support {

class InputError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

// Throws InputError naming the file: not there (or its folder not there), a directory, unreadable.
std::vector<uint8_t> read_input_file(const std::filesystem::path& path);

// The reason a file or folder cannot be reached for reading, after "cannot read PATH: ".
std::string missing_reason(const std::filesystem::path& path, int error);

}  // namespace support
