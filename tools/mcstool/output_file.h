// mcstool's failures, and its outputs written whole through a temporary file (support/output_file.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "support/error.h"
#include "support/output_file.h"

namespace tools {

class ToolError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

// Writes to a temporary name beside `path`, then renames it over `path`. Throws ToolError.
void write_file_atomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// support::replace_file_with, its failures as ToolErrors.
template <typename Write>
void replace_file_with(const std::filesystem::path& path, Write write) {
  try {
    support::replace_file_with(path, write);
  } catch (const support::OutputError& e) {
    throw ToolError(e.what());
  }
}

}  // namespace tools
