// The sample data set: the 40 frame files of the demo and its palette, built in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "helpers/frame_file.h"

namespace fighter {

struct SampleFrame {
  std::string name;
  lib::FrameImage image;
  int drawn_y = 0;     // the y the demo hands to ShowFrame for this file
  int airborne = 0;   // rows between its lowest pixel and the ground row
};

std::vector<SampleFrame> sample_frames();

struct SampleFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Every frame file (one frame each) and "ZELPAL.MCC".
std::vector<SampleFile> sample_files();

}  // namespace fighter
