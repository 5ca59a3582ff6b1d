// Reading an input file of the tools: its kind and size are checked on the opened file before a byte
// of it is read, so that no input (a device, a pipe, a file of gigabytes) takes more memory or time
// than its format's own limit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/error.h"

namespace support {

class InputError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

// The most bytes a format holds, and its name for the messages ("a palette file").
struct InputLimit {
  uint64_t most_bytes;
  const char* format;
};

// A regular file of at most limit.most_bytes, opened for reading; the descriptor is closed with it.
class InputFile {
 public:
  // Throws InputError naming the file: not there, not a regular file (a directory, a device, a pipe,
  // a socket), or larger than the limit, with its size and the limit.
  InputFile(const std::filesystem::path& path, InputLimit limit);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int fd() const { return fd_; }
  uint64_t size() const { return size_; }
  // Hands the descriptor over to the caller, who closes it from now on.
  int release();

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// The whole file, checked as InputFile checks it; a file that grows past the limit while it is read is
// refused as well.
std::vector<uint8_t> read_input_file(const std::filesystem::path& path, InputLimit limit);

}  // namespace support
