// Reading an input file of the tools: its kind and size are checked on the opened file before a byte
// of it is read, so that no input (a device, a pipe, a file of gigabytes) takes more memory or time
// than its format's own limit; every refusal names the file and gives the reason in our words
// ("cannot read ro/a.png: permission denied", "cannot read a/b.MCS: there is no folder a").
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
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
  uint64_t most_bytes = std::numeric_limits<uint64_t>::max();
  const char* format = "a file";
};

// A regular file of at most limit.most_bytes, opened for reading; the descriptor is closed with it.
class InputFile {
 public:
  // Throws InputError naming the file: not there (or its folder not there), unreadable, not a regular
  // file (a directory, a device, a pipe, a socket), or larger than the limit, with its size and the limit.
  InputFile(const std::filesystem::path& path, InputLimit limit);
  // The same for the file `name` of the open folder `folder` (for a reader of many files in one folder,
  // whose names are then looked up there rather than walked from the root each time); `path` is the
  // file as the messages name it. `listed_regular`: the folder's listing has just called the name a
  // regular file, so the look at the name before it is opened is left out (the opened file still
  // decides).
  InputFile(int folder, const std::string& name, const std::filesystem::path& path, InputLimit limit,
            bool listed_regular = false);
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
std::vector<uint8_t> read_input_file(const std::filesystem::path& path, InputLimit limit = {});
// The whole file `name` of the open folder `folder`, checked as that InputFile checks it.
std::vector<uint8_t> read_input_file_in(int folder, const std::string& name, const std::filesystem::path& path,
                                        InputLimit limit = {}, bool listed_regular = false);

// The reason a file or folder cannot be reached for reading, after "cannot read PATH: ".
std::string missing_reason(const std::filesystem::path& path, int error);

}  // namespace support
