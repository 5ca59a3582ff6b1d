// The host's least work for a frame the demo shows: the palette file and the frame file read by the
// system calls the program makes, then the palette, the frame's pixels and two whole pages copied.
// ShowFrame is timed against it, and so is a shown frame of the headless tour.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A frame file of the sample set, where the demo draws it, and as many bytes as its frame's pixels.
struct FrameFile {
  std::string name;
  int16_t x, y;
  std::vector<uint8_t> pixels, copied;
};

class FrameFloor {
 public:
  // Every frame file of the data set, in name order; throws when there is none.
  explicit FrameFloor(const std::filesystem::path& data);
  ~FrameFloor();
  FrameFloor(const FrameFloor&) = delete;
  FrameFloor& operator=(const FrameFloor&) = delete;

  const std::vector<FrameFile>& files() const { return files_; }
  // One frame of the floor for each frame file, in turn.
  void pass();
  // Seconds a frame of the floor over at least `frames` frames, passes of every file.
  double seconds_a_frame(long frames);

 private:
  std::vector<FrameFile> files_;
  int directory_ = -1;
  std::vector<uint8_t> palette_file_, frame_file_, palette_, palette_copy_, pages_, pages_copy_;
};

}  // namespace bench
