// Animated GIF of what the screen showed: one image for each change of picture, with the DAC as its
// own colour table and its time on screen as its delay.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/error.h"

#include "platform/host_seam.h"

struct GifFileType;

namespace host {

class GifError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

class GifRecorder {
 public:
  // Opens "<path>.part" beside the file; it becomes the file on finish(). Throws GifError.
  explicit GifRecorder(std::filesystem::path path);
  // Without finish() the partial file is removed: a recording is there whole or not at all.
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Each displayed frame of the PC, in order; a frame equal to the one before lengthens its delay.
  void add(const pc::Frame& frame);
  // Writes the last picture (on screen until one frame after it started) and renames the file into place.
  void finish();

  const std::filesystem::path& path() const { return path_; }

 private:
  void write_pending(pc::Nanoseconds end);
  void write_image(const pc::Frame& frame, uint16_t delay_centiseconds);
  void check(int result, const char* what);
  void close_file();
  void discard();

  std::filesystem::path path_, partial_;
  GifFileType* gif_ = nullptr;
  std::unique_ptr<pc::Frame> pending_;  // the picture on screen whose end is not known yet
  pc::Nanoseconds first_time_ = 0;
  pc::Nanoseconds last_time_ = 0;
  // End of everything written so far on the GIF's clock of 1/100 s, so that rounding never accumulates.
  int64_t written_centiseconds_ = 0;
};

}  // namespace host
