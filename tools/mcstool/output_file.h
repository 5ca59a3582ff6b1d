// Writing a whole output file so that a reader never sees half of it and an existing file is
// replaced only by a complete new one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "support/error.h"

namespace tools {

class ToolError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

// Writes to a temporary name beside `path`, then renames it over `path`. Throws ToolError.
void write_file_atomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

std::filesystem::path temporary_beside(const std::filesystem::path& path);
void commit_temporary(const std::filesystem::path& temporary, const std::filesystem::path& path);

// Runs `write` on a temporary name beside `path` and renames the result over `path` once it has
// returned; the temporary is removed if it throws.
template <typename Write>
void replace_file_with(const std::filesystem::path& path, Write write) {
  const std::filesystem::path temporary = temporary_beside(path);
  try {
    write(temporary);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
  commit_temporary(temporary, path);
}

}  // namespace tools
