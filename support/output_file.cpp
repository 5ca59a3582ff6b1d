// Temporary names, the checks before writing and the final rename of output files.
#include "support/output_file.h"

#include <unistd.h>

namespace support {

namespace fs = std::filesystem;

void check_output_path(const fs::path& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    throw OutputError(path.string() + " is a directory; the output needs a file name");
  }
  const fs::path folder = path.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, error)) {
    throw OutputError("cannot write " + path.string() + ": there is no folder " + folder.string());
  }
}

fs::path temporary_beside(const fs::path& path) {
  fs::path temporary = path;
  temporary += ".tmp-" + std::to_string(::getpid());
  return temporary;
}

void commit_temporary(const fs::path& temporary, const fs::path& path) {
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw OutputError("cannot replace " + path.string() + ": " + error.message());
  }
}

std::string with_output_name(std::string message, const fs::path& temporary, const fs::path& path) {
  const std::string from = temporary.string(), to = path.string();
  for (size_t at = message.find(from); at != std::string::npos; at = message.find(from, at + to.size())) {
    message.replace(at, from.size(), to);
  }
  return message;
}

}  // namespace support
