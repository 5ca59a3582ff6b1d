// The frame path: ShowFrame on the sample files, the render of the shown page and its RGB form, the page
// copy and the PCX load, each against the host doing only the system calls and byte moves it needs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/frame_floor.h"
#include "demo/demo.h"
#include "host/session_host.h"
#include "platform/vga_mode.h"
#include "runtime/program.h"
#include "services/screen_file.h"
#include "tests/fixtures/pcx_encoder.h"
#include "video/scr.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// One read of a whole file of known size.
void host_read(const fs::path& path, std::vector<uint8_t>& into) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  const ssize_t got = ::read(fd, into.data(), into.size());
  ::close(fd);
  if (got != static_cast<ssize_t>(into.size())) throw std::runtime_error("short read of " + path.string());
}

struct Moved {
  std::vector<uint8_t> from, to;
  explicit Moved(size_t bytes) : from(bytes, 7), to(bytes) {}
  void copy() {
    std::memcpy(to.data(), from.data(), from.size());
    keep(to.data());
  }
};

constexpr size_t kPageBytes = 4 * lib::kPageBytes;  // a page: all four planes

// ShowFrame of every frame file in turn, against the floor of a shown frame for each.
void show_frame(Report& report, const Paths& paths) {
  lib::Program prog(pc::MachineConfig{.flip_interval = 0, .drive_c = paths.data});
  demo::Demo demo;
  if (!demo.start_up()) throw std::runtime_error("the demo did not start in " + paths.data.string());
  FrameFloor floor(paths.data);
  const Timing pass = time_pair(
      [&] {
        for (const FrameFile& file : floor.files()) demo.ShowFrame(file.name, file.x, file.y);
      },
      [&] { floor.pass(); });
  const double count = static_cast<double>(floor.files().size());
  const Timing t{pass.subject / count, pass.floor / count, pass.subject_median / count, pass.floor_median / count};
  report.add({.name = "ShowFrame, " + std::to_string(floor.files().size()) + " frame files",
              .figure = per_second(t.subject_median, "calls"),
              .timing = t,
              .most = 1.25});
}

void render(Report& report) {
  lib::Program prog;
  lib::ScrInit();
  lib::ScrClear(0x0F);
  pc::Frame frame;
  Moved output(sizeof frame.pixels + sizeof frame.palette);
  const Timing t = time_pair(
      [&] {
        prog.machine.display().render(frame);
        keep(frame.pixels.data());
      },
      [&] { output.copy(); });
  report.add({.name = "render of the shown page",
              .figure = per_second(t.subject_median, "pictures"),
              .timing = t,
              .most = 2.0});
}

void rgb(Report& report) {
  pc::Frame frame;
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 9};
  Moved output(frame.pixels.size() * 3);
  const Timing t = time_pair(
      [&] {
        const std::vector<uint8_t> picture = host::frame_to_rgb(frame);
        keep(picture.data());
      },
      [&] { output.copy(); });
  report.add({.name = "RGB conversion",
              .figure = per_second(t.subject_median, "pictures"),
              .timing = t,
              .most = 3});
}

// Pages 1 and 3 differ in every row, and each copy onto page 2 follows one from the other: every row
// moves, as a copy of pages that share nothing moves them (a copy of a page's own picture moves none).
void copy_page(Report& report) {
  lib::Program prog;
  lib::ScrInit();
  for (const uint16_t page : {1, 3}) {
    lib::ScrSetDrawPage(page);
    lib::ScrClear(static_cast<uint8_t>(page));
  }
  Moved page(kPageBytes);
  bool from_three = false;
  const Timing t = time_pair(
      [&] {
        lib::ScrCopyPage(from_three ? 3 : 1, 2);
        from_three = !from_three;
      },
      [&] { page.copy(); });
  // The rows' stamps cost a little on a copy that moves every row; the demo's copies move few.
  report.add({.name = "ScrCopyPage of a page that differs",
              .figure = per_second(t.subject_median, "pages"),
              .timing = t,
              .most = 1.25});
}

// Runs of one to eight pixels: a picture with more detail than flat colour and less than noise.
std::vector<uint8_t> pcx_picture() {
  std::vector<uint8_t> pixels(pc::kScreenPixels);
  uint32_t seed = 12345;
  for (size_t i = 0; i < pixels.size();) {
    seed = seed * 1103515245 + 12345;
    const size_t run = 1 + (seed >> 16) % 8;
    for (size_t k = 0; k < run && i < pixels.size(); ++k) pixels[i++] = static_cast<uint8_t>(seed >> 24);
  }
  return pixels;
}

// The floor decodes the same runs into a linear picture, after one read of the whole file.
void decode_pcx(const std::vector<uint8_t>& file, std::vector<uint8_t>& picture) {
  size_t at = 128, out = 0;
  while (out < picture.size() && at < file.size()) {
    uint8_t byte = file[at++];
    size_t run = 1;
    if (byte >= 0xC0 && at < file.size()) {
      run = byte & 0x3F;
      byte = file[at++];
    }
    run = std::min(run, picture.size() - out);
    std::memset(picture.data() + out, byte, run);
    out += run;
  }
  keep(picture.data());
}

void load_pcx(Report& report, const Paths& paths) {
  const fs::path drive = paths.scratch / "pcx";
  fs::create_directories(drive);
  std::vector<testing_pcx::Colour> grey(256);
  for (int i = 0; i < 256; ++i) grey[i].fill(static_cast<uint8_t>(i));
  const std::string file = testing_pcx::encode(pcx_picture(), grey);
  std::ofstream(drive / "PICTURE.PCX", std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
  lib::Program prog(pc::MachineConfig{.drive_c = drive});
  lib::ScrInit();
  const pc::FarBuffer name = prog.machine.data().make_name("PICTURE.PCX");
  std::vector<uint8_t> read_back(file.size()), picture(pc::kScreenPixels);
  const Timing t = time_pair([&] { lib::ScrLoadPcx(name); },
                             [&] {
                               host_read(drive / "PICTURE.PCX", read_back);
                               decode_pcx(read_back, picture);
                             });
  report.add({.name = "ScrLoadPcx of a full picture",
              .figure = per_second(t.subject_median, "pictures"),
              .timing = t,
              .most = 3});
}

}  // namespace

void frame_path(Report& report, const Paths& paths) {
  show_frame(report, paths);
  render(report);
  rgb(report);
  copy_page(report);
  load_pcx(report, paths);
}

}  // namespace bench
