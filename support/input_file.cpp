// Input files opened and checked before they are read, through the system's calls, whose error codes
// say why.
#include "support/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "support/system_reason.h"

namespace support {

namespace {

// What a name stands for when it is no file, in the words of the message.
const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

[[noreturn]] void refuse_kind(const std::filesystem::path& path, mode_t mode) {
  throw InputError("cannot read " + path.string() + ": it is " + kind_of(mode));
}

[[noreturn]] void refuse_size(const std::filesystem::path& path, uint64_t size, InputLimit limit) {
  throw InputError(path.string() + " is " + std::to_string(size) + " bytes; " + limit.format + " has at most " +
                   std::to_string(limit.most_bytes));
}

[[noreturn]] void refuse_read(const std::filesystem::path& path, const std::string& reason) {
  throw InputError("cannot read " + path.string() + ": " + reason);
}

}  // namespace

std::string missing_reason(const std::filesystem::path& path, int error) {
  if (error != ENOENT) return system_reason(error);
  const std::filesystem::path folder = path.parent_path();
  struct stat status {};
  if (!folder.empty() && ::stat(folder.c_str(), &status) != 0 && errno == ENOENT) {
    return "there is no folder " + folder.string();
  }
  return "there is no such file";
}

InputFile::InputFile(const std::filesystem::path& path, InputLimit limit)
    : InputFile(AT_FDCWD, path.string(), path, limit) {}

InputFile::InputFile(int folder, const std::string& name, const std::filesystem::path& path, InputLimit limit,
                     bool listed_regular) {
  // The name is looked at before it is opened, so that opening a device or a pipe starts nothing.
  struct stat info {};
  if (!listed_regular) {
    if (::fstatat(folder, name.c_str(), &info, 0) != 0) refuse_read(path, missing_reason(path, errno));
    if (!S_ISREG(info.st_mode)) refuse_kind(path, info.st_mode);
  }
  fd_ = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) refuse_read(path, listed_regular ? missing_reason(path, errno) : system_reason(errno));
  // The opened file decides: the name may have been swapped for something else in between.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    refuse_kind(path, info.st_mode);
  }
  size_ = static_cast<uint64_t>(info.st_size);
  if (size_ > limit.most_bytes) {
    ::close(fd_);
    refuse_size(path, size_, limit);
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

namespace {

// One byte beyond the size it had tells a file that grew since it was measured; a read that brings
// less than was asked has met the end of the regular file.
std::vector<uint8_t> read_whole(const InputFile& file, const std::filesystem::path& path, InputLimit limit) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.size()) + 1);
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refuse_read(path, system_reason(errno));
    if (n == 0) break;
    const bool short_read = static_cast<size_t>(n) < bytes.size() - got;
    got += static_cast<size_t>(n);
    if (got > limit.most_bytes) refuse_size(path, got, limit);
    if (short_read) break;
    if (got == bytes.size()) bytes.resize(std::min<uint64_t>(bytes.size() * 2, limit.most_bytes + 1));
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::vector<uint8_t> read_input_file(const std::filesystem::path& path, InputLimit limit) {
  return read_whole(InputFile(path, limit), path, limit);
}

std::vector<uint8_t> read_input_file_in(int folder, const std::string& name, const std::filesystem::path& path,
                                        InputLimit limit, bool listed_regular) {
  return read_whole(InputFile(folder, name, path, limit, listed_regular), path, limit);
}

}  // namespace support
