// The frame path: ShowFrame on the sample files, the render of the shown page and its RGB form, the page
// copy and the PCX load, each against the host doing only the system calls and byte moves it needs.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "demo/demo.h"
#include "host/session_host.h"
#include "platform/vga_mode.h"
#include "runtime/program.h"
#include "services/pal.h"
#include "services/screen_file.h"
#include "helpers/frame_file.h"
#include "tests/fixtures/pcx_encoder.h"
#include "video/scr.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

// The host's least work for a file the program reads whole: open, one read, close.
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

constexpr const char* kFrame = "ZDSTAND.MCS";
constexpr size_t kPaletteBytes = lib::kPaletteBytes, kPageBytes = 4 * lib::kPageBytes;  // a page: all four planes

double show_frame(Report& report, const Paths& paths) {
  lib::Program prog(pc::MachineConfig{.flip_interval = 0, .drive_c = paths.data});
  demo::Demo demo;
  if (!demo.start_up()) throw std::runtime_error("the demo did not start in " + paths.data.string());
  const auto frame = lib::decode_sprite_file(read_file(paths.data / kFrame));
  const size_t frame_pixels = static_cast<size_t>(frame.frames.at(0).width) * frame.frames.at(0).height;

  std::vector<uint8_t> palette_file(fs::file_size(paths.data / demo::kPaletteFile));
  std::vector<uint8_t> frame_file(fs::file_size(paths.data / kFrame));
  Moved palette(kPaletteBytes), pixels(frame_pixels), pages(2 * kPageBytes);
  const Timing t = time_pair([&] { demo.ShowFrame(kFrame, 10, 60); },
                             [&] {
                               host_read(paths.data / demo::kPaletteFile, palette_file);
                               host_read(paths.data / kFrame, frame_file);
                               palette.copy();
                               pixels.copy();
                               pages.copy();
                             });
  report.add({.name = "ShowFrame",
              .figure = per_second(t.subject, "calls"),
              .subject_seconds = t.subject,
              .floor_seconds = t.floor,
              .most = 1.5});
  return t.floor;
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
              .figure = per_second(t.subject, "pictures"),
              .subject_seconds = t.subject,
              .floor_seconds = t.floor,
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
              .figure = per_second(t.subject, "pictures"),
              .subject_seconds = t.subject,
              .floor_seconds = t.floor});
}

void copy_page(Report& report) {
  lib::Program prog;
  lib::ScrInit();
  Moved page(kPageBytes);
  const Timing t = time_pair([&] { lib::ScrCopyPage(1, 2); }, [&] { page.copy(); });
  report.add({.name = "ScrCopyPage",
              .figure = per_second(t.subject, "pages"),
              .subject_seconds = t.subject,
              .floor_seconds = t.floor,
              .most = 1 / 0.9});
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
              .figure = per_second(t.subject, "pictures"),
              .subject_seconds = t.subject,
              .floor_seconds = t.floor});
}

}  // namespace

double frame_path(Report& report, const Paths& paths) {
  const double show_frame_floor = show_frame(report, paths);
  render(report);
  rgb(report);
  copy_page(report);
  load_pcx(report, paths);
  return show_frame_floor;
}

}  // namespace bench
