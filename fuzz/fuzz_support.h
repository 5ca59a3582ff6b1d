// What the fuzz targets share: a temporary host directory for the whole fuzzing run, files written
// into it, the checks that a routine changed nothing but the pixels or bytes it may change, and the
// verdict of each target's oracle: a plain model of what the routine should have given, written in the
// target, so that a wrong result with nothing else amiss is a finding too.
#pragma once
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/host_seam.h"
#include "platform/memory.h"
#include "platform/vga_mode.h"
#include "runtime/program.h"
#include "video/scr.h"

namespace fuzzing {

// A fresh host directory, removed when the fuzzer exits.
class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvath-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The directory of this fuzzing run.
inline const std::filesystem::path& work_directory() {
  static const TempDirectory directory;
  return directory.path();
}

inline void write_host_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A finding: say what broke, then let the fuzzer record the input.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

inline void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// A planted fault, for the test that shows each oracle at work: with KORVATH_FUZZ_PLANT in the
// environment, every result a target hands its oracle is spoiled first, and the oracle must say so.
inline bool planting() {
  static const bool planted = std::getenv("KORVATH_FUZZ_PLANT") != nullptr;
  return planted;
}

// The oracle's verdict: the routine's result must equal the model's. The first difference is shown.
template <typename Values>
void check_agrees(Values actual, const Values& expected, const char* what) {
  if (planting()) {
    if (actual.empty()) actual.resize(1);
    actual.front() = static_cast<std::decay_t<decltype(actual.front())>>(actual.front() ^ 1);
  }
  if (actual == expected) return;
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::fprintf(stderr, "at %zu of %zu (the oracle has %zu): ", at, actual.size(), expected.size());
  if (at < actual.size()) std::fprintf(stderr, "%ld", static_cast<long>(actual[at]));
  if (at < expected.size()) std::fprintf(stderr, ", the oracle %ld", static_cast<long>(expected[at]));
  std::fprintf(stderr, "\n%s: the oracle disagrees\n", what);
  fail(what);
}

// Every byte of the four planes, to compare a page before and after a drawing routine.
using PlaneCopy = std::vector<uint8_t>;
inline PlaneCopy copy_planes(lib::Program& prog) {
  PlaneCopy copy;
  for (unsigned p = 0; p < 4; ++p) {
    const auto& plane = prog.machine.vga().plane(p);
    copy.insert(copy.end(), plane.begin(), plane.end());
  }
  return copy;
}

// The PC memory below video memory, which no drawing routine may change.
constexpr uint32_t kConventionalMemory = uint32_t{pc::kVideoSegment} << 4;

using pc::kScreenHeight;
using pc::kScreenWidth;

// One page as a plain picture, row by row: what an oracle's model draws on and compares.
using Picture = std::vector<uint8_t>;

// Where pixel (x, y) of the page at `page_offset` lies: plane x mod 4, the byte its line and column give.
inline uint32_t page_byte(uint16_t page_offset, int x, int y) {
  return static_cast<uint16_t>(page_offset + y * pc::kLineBytes + x / 4);
}

inline Picture picture_of(lib::Program& prog, uint16_t page_offset) {
  Picture picture(size_t{kScreenWidth} * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      picture[size_t(y) * kScreenWidth + x] = prog.machine.vga().plane(x % 4)[page_byte(page_offset, x, y)];
    }
  }
  return picture;
}

inline Picture draw_page_picture(lib::Program& prog) { return picture_of(prog, prog.scr.draw_offset); }

// `bytes` of PC memory from `from` on, read a segment's 64 KiB at a time (a block that crosses a segment
// would be read byte by byte).
inline std::vector<uint8_t> copy_memory(lib::Program& prog, pc::FarBuffer from, uint32_t bytes) {
  std::vector<uint8_t> copy(bytes);
  for (uint32_t done = 0; done < bytes;) {
    const uint32_t at = from.linear() + done;
    const pc::FarBuffer chunk{static_cast<uint16_t>(at >> 4), static_cast<uint16_t>(at & 0xF)};
    const uint32_t count = std::min<uint32_t>(bytes - done, 0x10000u - chunk.offset);
    prog.machine.memory().read_block(chunk, std::span(copy).subspan(done, count));
    done += count;
  }
  return copy;
}

// A clip window inside the screen (possibly empty or inverted), so that each pixel it admits has one
// place in video memory and a changed byte can be traced to its pixel.
struct ScreenClip {
  int16_t x1, y1, x2, y2;
  bool admits(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Checks that between `before` and now only pixels of the draw page inside `clip` changed, and that
// each changed one satisfies `allowed(x, y)` as well.
template <typename Allowed>
void check_only_clipped_pixels_changed(lib::Program& prog, const PlaneCopy& before, const ScreenClip& clip,
                                       Allowed allowed) {
  const uint32_t draw = prog.scr.draw_offset;
  for (unsigned p = 0; p < 4; ++p) {
    const auto& plane = prog.machine.vga().plane(p);
    const uint8_t* old = before.data() + size_t{p} * plane.size();
    for (uint32_t a = 0; a < plane.size(); ++a) {
      if (plane[a] == old[a]) continue;
      const uint32_t relative = (a - draw) & 0xFFFF;
      check(a >= draw && relative < lib::kPageBytes, "a byte outside the draw page changed");
      const int y = static_cast<int>(relative / pc::kLineBytes);
      const int x = static_cast<int>(relative % pc::kLineBytes) * 4 + static_cast<int>(p);
      if (!clip.admits(x, y) || !allowed(x, y)) std::fprintf(stderr, "changed pixel %d,%d\n", x, y);
      check(clip.admits(x, y), "a pixel outside the clip window changed");
      check(allowed(x, y), "a pixel the routine does not draw changed");
    }
  }
}

inline void check_only_clipped_pixels_changed(lib::Program& prog, const PlaneCopy& before, const ScreenClip& clip) {
  check_only_clipped_pixels_changed(prog, before, clip, [](int, int) { return true; });
}

// A coordinate held to 0..hi, so that a clip window stays on the screen.
inline int16_t on_screen(int16_t v, int hi) { return static_cast<int16_t>(std::clamp<int>(v, 0, hi)); }

// A clip window read from the input as four corners, x1, y1, x2, y2, each held to the screen.
inline ScreenClip screen_clip_from(FuzzedDataProvider& input) {
  const int16_t x1 = on_screen(input.ConsumeIntegral<int16_t>(), kScreenWidth - 1);
  const int16_t y1 = on_screen(input.ConsumeIntegral<int16_t>(), kScreenHeight - 1);
  const int16_t x2 = on_screen(input.ConsumeIntegral<int16_t>(), kScreenWidth - 1);
  const int16_t y2 = on_screen(input.ConsumeIntegral<int16_t>(), kScreenHeight - 1);
  return {x1, y1, x2, y2};
}

// Runs `draw` and checks that it changed nothing in PC memory (`what` says which routine did) and no
// pixel outside `clip`.
template <typename Draw>
void check_draw_stays_in_clip(lib::Program& prog, const ScreenClip& clip, const char* what, Draw draw) {
  const std::vector<uint8_t> memory_before = copy_memory(prog, {0, 0}, kConventionalMemory);
  const PlaneCopy planes_before = copy_planes(prog);
  draw();
  check(copy_memory(prog, {0, 0}, kConventionalMemory) == memory_before, what);
  check_only_clipped_pixels_changed(prog, planes_before, clip);
}

}  // namespace fuzzing
