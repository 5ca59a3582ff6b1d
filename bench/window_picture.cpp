// The window's picture: the sharp scaling of a frame to full-screen sizes, against the nearest-neighbour
// picture of the same size, the least any scaling does (one palette look-up for each screen pixel).
#include <string>

#include "bench/benchmarks.h"
#include "host/picture_scaling.h"

namespace bench {

namespace {

pc::Frame striped_frame() {
  pc::Frame frame;
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<uint8_t>((i / 3 + i / 960) % 256);
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 90};
  return frame;
}

}  // namespace

void window_picture(Report& report) {
  const pc::Frame frame = striped_frame();
  for (const auto& [width, height] : {std::pair{1440, 1080}, std::pair{1067, 800}}) {
    const Timing t = time_pair(
        [&] { keep(host::scale_picture(frame, host::Scaling::kSharp, width, height).data()); },
        [&] { keep(host::scale_picture(frame, host::Scaling::kNearest, width, height).data()); });
    report.add({.name = "sharp picture " + std::to_string(width) + "x" + std::to_string(height),
                .figure = per_second(t.subject, "pictures"),
                .subject_seconds = t.subject,
                .floor_seconds = t.floor});
  }
}

}  // namespace bench
