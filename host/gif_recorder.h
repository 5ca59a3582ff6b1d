// Animated GIF of what the screen showed: one image for each change of picture, holding only the
// rectangle that changed, its unchanged pixels transparent, and its time on screen as its delay. The
// first picture's DAC is the file's colour table; a picture under another DAC brings its own. A
// looping recording should not flash black at its seam: it starts with the first picture that shows
// something (not a page that is black all over, nor text mode, which is shown dark), and text mode
// after the last picture, where the program has ended, is left out.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host_seam.h"
#include "support/error.h"
#include "support/output_file.h"

struct GifFileType;

namespace host {

class GifError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

class GifRecorder {
 public:
  // Opens the output under the output rule (support/output_file.h), a new file with the mode the umask
  // gives. Throws support::OutputError for an output it may not write.
  explicit GifRecorder(std::filesystem::path path);
  // Without finish() nothing is left: a recording is there whole or not at all.
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Each displayed frame of the PC, in order; a frame that looks like the one before lengthens its delay.
  void add(const pc::Frame& frame);
  // Writes the last picture (on screen until one frame after it started) and commits the file.
  void finish();

  const std::filesystem::path& path() const { return path_; }

 private:
  using Palette = std::array<std::array<uint8_t, 3>, 256>;

  void write_pending(pc::Nanoseconds end);
  void write_image(const pc::Frame& frame, uint16_t delay_centiseconds);
  void write_header(const Palette& colours);
  void check(int result, const char* what);
  std::string failure(int error) const;
  static int write_bytes(GifFileType* gif, const uint8_t* bytes, int count);
  void close_file();
  void discard();

  std::filesystem::path path_;
  std::unique_ptr<support::OutputFile> out_;
  std::string write_failure_;  // why the output refused libgif's last bytes
  GifFileType* gif_ = nullptr;
  std::unique_ptr<pc::Frame> pending_;  // the picture on screen whose end is not known yet
  std::optional<Palette> global_colours_;  // the file's colour table, once the header is written
  std::vector<uint8_t> shown_;             // what the GIF shows after its last image, RGB
  pc::Nanoseconds first_time_ = 0;
  pc::Nanoseconds last_time_ = 0;
  // End of everything written so far on the GIF's clock of 1/100 s, so that rounding never accumulates.
  int64_t written_centiseconds_ = 0;
};

}  // namespace host
