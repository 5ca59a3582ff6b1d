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

// A full screen's size: a struct, since clang 14 does not let a lambda capture a structured binding.
struct ScreenSize {
  int width, height;
};

}  // namespace

void window_picture(Report& report) {
  const pc::Frame frame = striped_frame();
  for (const ScreenSize size : {ScreenSize{1440, 1080}, ScreenSize{1067, 800}}) {
    const Timing t = time_pair(
        [&] { keep(host::scale_picture(frame, host::Scaling::kSharp, size.width, size.height).data()); },
        [&] { keep(host::scale_picture(frame, host::Scaling::kNearest, size.width, size.height).data()); });
    report.add({.name = "sharp picture " + std::to_string(size.width) + "x" + std::to_string(size.height),
                .figure = per_second(t.subject, "pictures"),
                .subject_seconds = t.subject,
                .floor_seconds = t.floor});
  }
}

}  // namespace bench
