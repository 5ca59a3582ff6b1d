// The output rule: where an output name leads, the temporary file beside it and the rename at the end.
#include "support/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>

#include "support/system_reason.h"

namespace support {

namespace fs = std::filesystem;

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
constexpr int kMostLinks = 40;  // as the kernel allows in one path

// Where an output name leads, decided before anything is created.
struct Destination {
  enum class Kind { kReplace, kDirect, kStandardOutput };
  Kind kind = Kind::kReplace;
  fs::path file;                   // past any links
  bool exists = false;             // kReplace: a regular file is there now
  struct stat status {};           // kReplace of an existing file: its owner and permissions
};

[[noreturn]] void refuse(const fs::path& name, const std::string& reason) {
  throw OutputError("cannot write " + name.string() + ": " + reason);
}

// A file of mode 0444 is read-only to its owner as much as to anyone; root passes access() checks, so
// its permission bits are read here too: replacing it by rename would ignore them altogether.
void check_writable_file(const fs::path& name, const fs::path& file, const struct stat& status) {
  if (::access(file.c_str(), W_OK) != 0) refuse(name, system_reason(errno));
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    refuse(name, std::string("it is read-only (mode ") + mode + ")");
  }
}

// The new file is made in the folder and renamed there, which the folder's own permissions decide.
void check_folder(const fs::path& name, const fs::path& file) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    if (errno == ENOENT) refuse(name, "there is no folder " + folder.string());
    refuse(name, system_reason(errno));
  }
  if (!S_ISDIR(status.st_mode)) refuse(name, folder.string() + " is not a folder");
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    if (errno == EACCES || errno == EPERM) refuse(name, "no permission to create files in " + folder.string());
    refuse(name, system_reason(errno));
  }
}

Destination destination_of(const fs::path& name, Dash dash) {
  if (name == "-") {
    if (dash == Dash::kStandardOutput) return {.kind = Destination::Kind::kStandardOutput};
    refuse(name, "standard output cannot take this output (./- names a file called -)");
  }
  if (name.empty()) throw OutputError("an output needs a file name");
  fs::path file = name;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) {
      if (errno != ENOENT) refuse(name, system_reason(errno));
      check_folder(name, file);
      return {.kind = Destination::Kind::kReplace, .file = file};
    }
    if (S_ISLNK(status.st_mode)) {
      std::error_code error;
      const fs::path to = fs::read_symlink(file, error);
      if (error) refuse(name, system_reason(error));
      file = to.is_absolute() ? to : file.parent_path() / to;
      continue;
    }
    if (S_ISDIR(status.st_mode)) refuse(name, system_reason(EISDIR));
    if (S_ISSOCK(status.st_mode)) refuse(name, "it is a socket");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode)) {
      return {.kind = Destination::Kind::kDirect, .file = file};
    }
    check_writable_file(name, file, status);
    check_folder(name, file);
    return {.kind = Destination::Kind::kReplace, .file = file, .exists = true, .status = status};
  }
  refuse(name, system_reason(ELOOP));
}

// A name nobody can guess, so that nobody can place a link or a file there first.
std::string random_suffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint8_t bytes[12];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw OutputError("no random numbers for a temporary name: " + system_reason(errno));
    got += static_cast<size_t>(n);
  }
  std::string suffix;
  for (const uint8_t b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

// ".NAME.RANDOM.part" beside the file: hidden, and plainly a part of NAME if a crash leaves it.
fs::path temporary_name(const fs::path& file) {
  constexpr size_t kLongestKept = 200;  // room for the rest within the 255 bytes of a name
  std::string stem = file.filename().string();
  if (stem.size() > kLongestKept) stem.resize(kLongestKept);
  return file.parent_path() / ("." + stem + "." + random_suffix() + ".part");
}

int create_temporary(const fs::path& name, const fs::path& file, fs::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = temporary_name(file);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) refuse(name, system_reason(errno));
  }
  refuse(name, "no free temporary name beside it");
}

// A write past `ulimit -f` raises SIGXFSZ, whose default ends the program with half a file on the disk;
// ignored, the write fails with EFBIG, which is reported like a full disk.
void let_size_limit_fail_writes() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// The new file stands in for the old one: its permissions, and (when root replaces it) its owner. A
// failure here is no failure of the output, which is still whole.
void keep_owner_and_permissions(int fd, const struct stat& old) {
  [[maybe_unused]] const int owned = ::geteuid() == 0 ? ::fchown(fd, old.st_uid, old.st_gid) : 0;
  [[maybe_unused]] const int kept = ::fchmod(fd, old.st_mode & 07777);
}

}  // namespace

void check_output(const fs::path& path, Dash dash) { destination_of(path, dash); }

OutputFile::OutputFile(fs::path path, Dash dash) : name_(std::move(path)) {
  let_size_limit_fail_writes();
  const Destination to = destination_of(name_, dash);
  target_ = to.file;
  switch (to.kind) {
    case Destination::Kind::kStandardOutput:
      fd_ = STDOUT_FILENO;
      owns_fd_ = false;
      break;
    case Destination::Kind::kDirect: {
      fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) refuse(name_, system_reason(errno));
      struct stat status {};
      // Swapped for a regular file since it was looked at: that one would be written without the rule.
      if (::fstat(fd_, &status) != 0 || S_ISREG(status.st_mode)) {
        ::close(fd_);
        refuse(name_, "it changed while it was being opened");
      }
      break;
    }
    case Destination::Kind::kReplace:
      fd_ = create_temporary(name_, target_, temporary_);
      if (to.exists) keep_owner_and_permissions(fd_, to.status);
      break;
  }
  buffer_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
  if (!committed_) discard();
}

void OutputFile::discard() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::write_all(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd_, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refuse(name_, system_reason(errno));
    if (n == 0) refuse(name_, system_reason(ENOSPC));
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

void OutputFile::write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) throw OutputError("the output " + name_.string() + " is already finished");
  if (buffer_.size() + bytes.size() > kBufferBytes) flush();
  if (bytes.size() >= kBufferBytes) {
    write_all(bytes.data(), bytes.size());
  } else {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
}

void OutputFile::write(std::string_view text) {
  write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void OutputFile::flush() {
  if (buffer_.empty()) return;
  const std::vector<uint8_t> pending = std::move(buffer_);
  buffer_.clear();
  buffer_.reserve(kBufferBytes);
  write_all(pending.data(), pending.size());
}

void OutputFile::commit() {
  if (fd_ < 0) throw OutputError("the output " + name_.string() + " is already finished");
  flush();
  if (owns_fd_) {
    const int fd = fd_;
    fd_ = -1;
    // Some file systems report a full disk only when the file is closed.
    if (::close(fd) != 0) {
      const int error = errno;
      discard();
      refuse(name_, system_reason(error));
    }
  } else {
    fd_ = -1;
  }
  if (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    discard();
    refuse(name_, system_reason(error));
  }
  committed_ = true;
}

void write_output(const fs::path& path, std::span<const uint8_t> bytes, Dash dash) {
  OutputFile out(path, dash);
  out.write(bytes);
  out.commit();
}

}  // namespace support
