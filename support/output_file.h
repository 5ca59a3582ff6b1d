// Writing an output file so that a reader never sees half of it and an existing file is replaced only
// by a complete new one: the tools write to a temporary name beside the output, then rename it over.
#pragma once

#include <filesystem>
#include <string>

#include "support/error.h"

namespace support {

class OutputError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

// Refuses an output that cannot be a file: an existing directory, or a name in a folder that is not
// there. Throws OutputError naming the output.
void check_output_path(const std::filesystem::path& path);

std::filesystem::path temporary_beside(const std::filesystem::path& path);
void commit_temporary(const std::filesystem::path& temporary, const std::filesystem::path& path);

// A failure of the write reported under the output's own name rather than the temporary one.
std::string with_output_name(std::string message, const std::filesystem::path& temporary,
                             const std::filesystem::path& path);

// Runs `write` on a temporary name beside `path` and renames the result over `path` once it has
// returned. If it throws, the temporary is removed, `path` keeps what it held, and the failure comes
// out as an OutputError naming `path`.
template <typename Write>
void replace_file_with(const std::filesystem::path& path, Write write) {
  check_output_path(path);
  const std::filesystem::path temporary = temporary_beside(path);
  try {
    write(temporary);
  } catch (const std::exception& e) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw OutputError(with_output_name(e.what(), temporary, path));
  }
  commit_temporary(temporary, path);
}

}  // namespace support
