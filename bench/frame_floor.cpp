// The shown frame's floor: two files read as the program reads them, and the bytes a frame moves.
#include "bench/frame_floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "bench/harness.h"
#include "demo/demo.h"
#include "demo/move_table.h"
#include "helpers/frame_file.h"
#include "platform/dos_files.h"
#include "services/pal.h"
#include "video/scr.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr size_t kPageBytes = 4 * lib::kPageBytes;  // a page: all four planes

std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

// A file the program reads whole, by the system calls the program makes: an open beside the others in
// the mounted directory (with the flags the drive opens a file with for reading), one read of as much
// as the drive reads ahead, a close.
void host_read(int directory, const std::string& name, std::vector<uint8_t>& into) {
  const int fd = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + name);
  into.resize(pc::HandleTable::kReadAheadBytes);
  const ssize_t got = ::pread(fd, into.data(), into.size(), 0);
  ::close(fd);
  if (got <= 0) throw std::runtime_error("cannot read " + name);
}

void copy(const std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
  std::memcpy(to.data(), from.data(), from.size());
  keep(to.data());
}

}  // namespace

FrameFloor::FrameFloor(const fs::path& data)
    : palette_(lib::kPaletteBytes, 7),
      palette_copy_(lib::kPaletteBytes),
      pages_(2 * kPageBytes, 7),
      pages_copy_(2 * kPageBytes) {
  std::vector<fs::path> paths;
  for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
    if (entry.path().extension() == ".MCS") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    const std::string name = path.filename().string();
    const demo::Placement at = demo::placement_of(name).value_or(demo::Placement{});
    const lib::FrameImage frame = lib::decode_sprite_file(read_file(path)).frames.at(0);
    const size_t pixels = static_cast<size_t>(frame.width) * frame.height;
    files_.push_back({name, static_cast<int16_t>(demo::kStartX + at.dx), at.y, std::vector<uint8_t>(pixels, 7),
                      std::vector<uint8_t>(pixels)});
  }
  if (files_.empty()) throw std::runtime_error("no frame files in " + data.string());
  directory_ = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_ < 0) throw std::runtime_error("cannot open " + data.string());
}

FrameFloor::~FrameFloor() { ::close(directory_); }

void FrameFloor::pass() {
  const std::string palette_name(demo::kPaletteFile);
  for (FrameFile& file : files_) {
    host_read(directory_, palette_name, palette_file_);
    host_read(directory_, file.name, frame_file_);
    copy(palette_, palette_copy_);
    copy(file.pixels, file.copied);
    copy(pages_, pages_copy_);
  }
}

double FrameFloor::seconds_a_frame(long frames) {
  const long passes = std::max<long>(1, (frames + static_cast<long>(files_.size()) - 1) / static_cast<long>(files_.size()));
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < passes; ++i) pass();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / static_cast<double>(passes * static_cast<long>(files_.size()));
}

}  // namespace bench
