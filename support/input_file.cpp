// Reading input files whole through the system's calls, whose error codes say why.
#include "support/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/system_reason.h"

namespace support {

std::string missing_reason(const std::filesystem::path& path, int error) {
  if (error != ENOENT) return system_reason(error);
  const std::filesystem::path folder = path.parent_path();
  struct stat status {};
  if (!folder.empty() && ::stat(folder.c_str(), &status) != 0 && errno == ENOENT) {
    return "there is no folder " + folder.string();
  }
  return "there is no such file";
}

std::vector<uint8_t> read_input_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputError("cannot read " + path.string() + ": " + missing_reason(path, errno));
  std::vector<uint8_t> bytes;
  uint8_t chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw InputError("cannot read " + path.string() + ": " + system_reason(error));  // a directory: EISDIR
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace support
