// Blocks and lines: ScrPutBlock, ScrGetBlock, ScrFillBox, ScrLine, ScrBox and ScrLineDiff with any
// coordinates and colours, a clip window on the screen, and a block buffer at any offset of its segment.
// Each routine must end, change nothing outside what it draws or reads into, and keep clipped drawing
// inside the clip window.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "video/blocks.h"

namespace {

using fuzzing::kConventionalMemory;
// Boxes of more pixels than this are left out: they are correct but would make a run take seconds.
constexpr uint64_t kLargestBox = 1u << 14;

// How many values an inclusive count from `from` to `to` visits: always `from`, then on up to `to`.
uint32_t visits(int16_t from, int16_t to) { return to >= from ? static_cast<uint32_t>(to - from + 1) : 1u; }

// Inside the span a box's loop visits along one axis.
bool in_span(int v, int16_t from, int16_t to) { return to >= from ? v >= from && v <= to : v == from; }

bool between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

struct Setup {
  lib::Program& prog;
  fuzzing::ScreenClip clip;
  pc::FarBuffer buffer;  // a segment of its own in the far heap
};

void check_memory_unchanged(lib::Program& prog, const std::vector<uint8_t>& before, const char* what) {
  fuzzing::check(fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory) == before, what);
}

void put_block(Setup& s, FuzzedDataProvider& input) {
  const auto x = input.ConsumeIntegral<int16_t>(), y = input.ConsumeIntegral<int16_t>();
  const auto width = input.ConsumeIntegralInRange<int16_t>(-4, 400);
  const auto height = input.ConsumeIntegralInRange<int16_t>(-4, 250);
  const std::vector<uint8_t> before = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  lib::ScrPutBlock(x, y, s.buffer, width, height);
  check_memory_unchanged(s.prog, before, "ScrPutBlock changed PC memory");
}

void get_block(Setup& s, FuzzedDataProvider& input) {
  const auto x1 = input.ConsumeIntegral<int16_t>(), y1 = input.ConsumeIntegral<int16_t>();
  const auto x2 = input.ConsumeIntegral<int16_t>(), y2 = input.ConsumeIntegral<int16_t>();
  const uint64_t count = uint64_t{visits(x1, x2)} * visits(y1, y2);
  if (count > kLargestBox) return;
  const std::vector<uint8_t> before = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  const fuzzing::PlaneCopy planes = fuzzing::copy_planes(s.prog);
  lib::ScrGetBlock(x1, y1, x2, y2, s.buffer);
  const std::vector<uint8_t> after = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  const uint32_t start = uint32_t{s.buffer.segment} << 4;
  for (uint32_t a = 0; a < kConventionalMemory; ++a) {
    if (before[a] == after[a]) continue;
    const uint32_t offset = a - start;
    fuzzing::check(a >= start && offset < 0x10000, "ScrGetBlock wrote outside its buffer's segment");
    fuzzing::check(count >= 0x10000 || ((offset - s.buffer.offset) & 0xFFFF) < count,
                   "ScrGetBlock wrote more bytes than its box holds");
  }
  fuzzing::check(fuzzing::copy_planes(s.prog) == planes, "ScrGetBlock changed video memory");
}

void fill_box(Setup& s, FuzzedDataProvider& input) {
  const auto x1 = input.ConsumeIntegral<int16_t>(), y1 = input.ConsumeIntegral<int16_t>();
  const auto x2 = input.ConsumeIntegral<int16_t>(), y2 = input.ConsumeIntegral<int16_t>();
  const auto colour = input.ConsumeIntegral<uint16_t>();
  if (uint64_t{visits(x1, x2)} * visits(y1, y2) > kLargestBox) return;
  const fuzzing::PlaneCopy planes = fuzzing::copy_planes(s.prog);
  lib::ScrFillBox(x1, y1, x2, y2, colour);
  fuzzing::check_only_clipped_pixels_changed(s.prog, planes, s.clip, [&](int x, int y) {
    return in_span(x, x1, x2) && in_span(y, y1, y2);
  });
}

// The line walk runs in 16-bit arithmetic, which holds for end points at most 16,383 apart in each
// coordinate: such a line stays in their bounding box. A longer one walks wherever its wrapped error
// term takes it, and only the clip window bounds it.
bool short_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return std::abs(int{x2} - x1) <= 16383 && std::abs(int{y2} - y1) <= 16383;
}

void line_or_box(Setup& s, FuzzedDataProvider& input, bool box) {
  const auto x1 = input.ConsumeIntegral<int16_t>(), y1 = input.ConsumeIntegral<int16_t>();
  const auto x2 = input.ConsumeIntegral<int16_t>(), y2 = input.ConsumeIntegral<int16_t>();
  const auto colour = input.ConsumeIntegral<uint16_t>();
  const std::vector<uint8_t> before = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  const fuzzing::PlaneCopy planes = fuzzing::copy_planes(s.prog);
  if (box) {
    lib::ScrBox(x1, y1, x2, y2, colour);
  } else {
    lib::ScrLine(x1, y1, x2, y2, colour);
  }
  check_memory_unchanged(s.prog, before, "a line changed PC memory");
  const bool bounded = short_line(x1, y1, x2, y2);
  fuzzing::check_only_clipped_pixels_changed(s.prog, planes, s.clip, [&](int x, int y) {
    return !bounded || (between(x, x1, x2) && between(y, y1, y2));
  });
}

void line_diff(Setup& s, FuzzedDataProvider& input) {
  const auto x1 = input.ConsumeIntegral<int16_t>(), y1 = input.ConsumeIntegral<int16_t>();
  const auto x2 = input.ConsumeIntegral<int16_t>(), y2 = input.ConsumeIntegral<int16_t>();
  const auto value = input.ConsumeIntegral<uint16_t>();
  const std::vector<uint8_t> before = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  const fuzzing::PlaneCopy planes = fuzzing::copy_planes(s.prog);
  lib::ScrLineDiff(x1, y1, x2, y2, value);
  check_memory_unchanged(s.prog, before, "ScrLineDiff changed PC memory");
  fuzzing::check(fuzzing::copy_planes(s.prog) == planes, "ScrLineDiff changed video memory");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  lib::Program prog;
  lib::ScrInit();
  lib::ScrSetDrawPage(input.ConsumeIntegralInRange<uint16_t>(0, 3));
  const fuzzing::ScreenClip clip = fuzzing::screen_clip_from(input);
  lib::ScrSetClip(clip.x1, clip.y1, clip.x2, clip.y2);
  const pc::FarBuffer segment = *prog.machine.far_heap().allocate_zeroed(0x10000);
  const pc::FarBuffer buffer = segment.advanced(input.ConsumeIntegral<uint16_t>());
  // Something to read and draw: a pattern in the block buffer and on every page.
  std::vector<uint8_t> pattern(0x10000);
  for (uint32_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7);
  prog.machine.memory().write_block(segment, pattern);
  for (unsigned p = 0; p < 4; ++p) {
    auto& plane = prog.machine.vga().plane(p);
    for (uint32_t a = 0; a < plane.size(); ++a) plane[a] = static_cast<uint8_t>(a * 13 + p);
  }
  Setup s{prog, clip, buffer};
  for (int step = 0; step < 8 && input.remaining_bytes() > 0; ++step) {
    switch (input.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: put_block(s, input); break;
      case 1: get_block(s, input); break;
      case 2: fill_box(s, input); break;
      case 3: line_or_box(s, input, false); break;
      case 4: line_or_box(s, input, true); break;
      default: line_diff(s, input); break;
    }
  }
  return 0;
}
