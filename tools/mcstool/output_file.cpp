// Temporary names and the final rename of output files.
#include "tools/mcstool/output_file.h"

#include <fstream>
#include <string>
#include <unistd.h>

namespace tools {

std::filesystem::path temporary_beside(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".tmp-" + std::to_string(::getpid());
  return temporary;
}

void commit_temporary(const std::filesystem::path& temporary, const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw ToolError("cannot replace " + path.string() + ": " + error.message());
  }
}

void write_file_atomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  replace_file_with(path, [&](const std::filesystem::path& temporary) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw ToolError("cannot create " + temporary.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw ToolError("cannot write " + path.string());
  });
}

}  // namespace tools
