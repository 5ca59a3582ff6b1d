// Every output of every program is written under one rule, here, so that an output never replaces what
// its user did not ask to replace and a failed write never leaves half a file:
// - a regular file, or a name that is not there yet, is written to a temporary file beside it, created
//   under an unpredictable name with O_CREAT | O_EXCL | O_NOFOLLOW (nobody can plant a link there), and
//   renamed over the output only when it is whole; a failed write leaves the old file, or nothing. A
//   file replaced keeps its permissions;
// - a device or a FIFO is written directly: it is opened, never replaced by a file;
// - "-" is standard output where the format allows it (Dash::kStandardOutput), and refused elsewhere;
// - a symbolic link is written through to its target, which gets the same rule; the link stays;
// - a directory, a socket, a name in a folder that is not there and an existing file the user may not
//   write (by its permission bits, even for root) are refused, each with its reason.
// Writes past the file size limit (ulimit -f) fail with their reason instead of ending the program.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace support {

class OutputError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

// What "-" means as an output name: standard output, or a name refused (./- is a file of that name).
enum class Dash { kRefused, kStandardOutput };

// Checks `path` as OutputFile would take it, creating nothing: for an output written only at the end of
// a run, refused before the run starts. Throws OutputError naming the path and the reason.
void check_output(const std::filesystem::path& path, Dash dash = Dash::kRefused);

class OutputFile {
 public:
  // Opens the output under the rule above. Throws OutputError naming `path` and the reason.
  explicit OutputFile(std::filesystem::path path, Dash dash = Dash::kRefused);
  // An output never committed is discarded: its temporary file removed, the old file left as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffered; each throws OutputError with the system's reason (a full disk, the size limit).
  void write(std::span<const uint8_t> bytes);
  void write(std::string_view text);
  // Hands on what is buffered, so that a FIFO's reader sees it now.
  void flush();
  // The output is whole: a temporary file is renamed over the output. Throws OutputError.
  void commit();

  // The name the user gave, for messages.
  const std::filesystem::path& path() const { return name_; }
  // A device, FIFO or standard output, which sees each write as it is flushed.
  bool direct() const { return temporary_.empty(); }

 private:
  void write_all(const uint8_t* bytes, size_t count);
  void discard();

  std::filesystem::path name_;       // as given
  std::filesystem::path target_;     // the file written, past any links
  std::filesystem::path temporary_;  // beside the target; empty when written directly
  int fd_ = -1;
  bool owns_fd_ = true;              // standard output is not ours to close
  bool committed_ = false;
  std::vector<uint8_t> buffer_;
};

// The whole output at once, under the rule.
void write_output(const std::filesystem::path& path, std::span<const uint8_t> bytes, Dash dash = Dash::kRefused);

// Opens the output, lets `write` fill it (an OutputFile&), and commits it when `write` has returned.
template <typename Write>
void write_output_with(const std::filesystem::path& path, Dash dash, Write write) {
  OutputFile out(path, dash);
  write(out);
  out.commit();
}

}  // namespace support
