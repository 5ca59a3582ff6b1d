// Blocks and lines: ScrPutBlock, ScrGetBlock, ScrFillBox, ScrLine, ScrBox and ScrLineDiff with any
// coordinates and colours, a clip window on the screen, and a block buffer at any offset of its segment.
// Each routine must end, change nothing outside what it draws or reads into, and keep clipped drawing
// inside the clip window; and each must give exactly what a plain model of its description gives: the
// block's bytes at their planes and addresses, the box's pixels under the ColourWord, the Bresenham
// walk's points, the count of differing pixels.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "video/blocks.h"

namespace {

using fuzzing::kConventionalMemory;
// Boxes of more pixels than this are left out: they are correct but would make a run take seconds.
constexpr uint64_t kLargestBox = 1u << 14;
constexpr uint32_t kPlaneBytes = 0x10000;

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

// The four planes as the model sees them: byte `address` of plane `plane`, every address wrapping.
struct PlaneModel {
  fuzzing::PlaneCopy bytes;
  uint8_t& at(unsigned plane, uint32_t address) { return bytes[plane * kPlaneBytes + (address & 0xFFFF)]; }
  // Pixel (x, y) of the page, as ScrPoint and ScrPlot find it: plane x AND 3, column x div 4 unsigned.
  uint8_t& pixel(uint16_t page, int16_t x, int16_t y) {
    return at(static_cast<uint16_t>(x) & 3u, page + static_cast<uint16_t>(y) * pc::kLineBytes + static_cast<uint16_t>(x) / 4u);
  }
};

uint8_t with_colour_word(uint8_t old, uint16_t colour) {
  return static_cast<uint8_t>((old & (colour >> 8)) ^ (colour & 0xFF));
}

// A plot through the clip window, which lies on the screen.
void plot(PlaneModel& model, const Setup& s, int x, int y, uint16_t colour) {
  if (!s.clip.admits(x, y)) return;
  uint8_t& p = model.pixel(s.prog.scr.draw_offset, static_cast<int16_t>(x), static_cast<int16_t>(y));
  p = with_colour_word(p, colour);
}

// The Bresenham walk as described: the first point, then along the longer axis with the error term;
// the minor coordinate steps when the error reaches 0, and exact diagonals run along y.
template <typename Visit>
void bresenham(int x1, int y1, int x2, int y2, Visit visit) {
  visit(x1, y1);
  const int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int x = x1, y = y1;
  if (dx > dy) {
    for (int e = -dx; x != x2;) {
      x += sx;
      e += 2 * dy;
      if (e >= 0) y += sy, e -= 2 * dx;
      visit(x, y);
    }
  } else if (dx != 0 || dy != 0) {
    for (int e = -dy; y != y2;) {
      y += sy;
      e += 2 * dx;
      if (e >= 0) x += sx, e -= 2 * dy;
      visit(x, y);
    }
  }
}

void check_memory_unchanged(lib::Program& prog, const std::vector<uint8_t>& before, const char* what) {
  fuzzing::check(fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory) == before, what);
}

void put_block(Setup& s, FuzzedDataProvider& input) {
  const auto x = input.ConsumeIntegral<int16_t>(), y = input.ConsumeIntegral<int16_t>();
  const auto width = input.ConsumeIntegralInRange<int16_t>(-4, 400);
  const auto height = input.ConsumeIntegralInRange<int16_t>(-4, 250);
  const std::vector<uint8_t> before = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  PlaneModel model{fuzzing::copy_planes(s.prog)};
  // Pixel c of row r: plane (x AND 3) + c, carried into the address every fourth plane; rows a line apart.
  if (width > 0 && height > 0) {
    const unsigned first_plane = static_cast<uint16_t>(x) & 3u;
    const uint32_t start = s.prog.scr.draw_offset + static_cast<uint16_t>(y) * pc::kLineBytes + static_cast<uint16_t>(x) / 4u;
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        const uint32_t source = s.buffer.offset + uint32_t(r) * uint32_t(width) + uint32_t(c);
        model.at((first_plane + c) & 3u, start + r * pc::kLineBytes + (first_plane + c) / 4u) =
            before[s.buffer.linear() - s.buffer.offset + (source & 0xFFFF)];
      }
    }
  }
  lib::ScrPutBlock(x, y, s.buffer, width, height);
  check_memory_unchanged(s.prog, before, "ScrPutBlock changed PC memory");
  fuzzing::check_agrees(fuzzing::copy_planes(s.prog), model.bytes, "ScrPutBlock's bytes");
}

void get_block(Setup& s, FuzzedDataProvider& input) {
  const auto x1 = input.ConsumeIntegral<int16_t>(), y1 = input.ConsumeIntegral<int16_t>();
  const auto x2 = input.ConsumeIntegral<int16_t>(), y2 = input.ConsumeIntegral<int16_t>();
  const uint64_t count = uint64_t{visits(x1, x2)} * visits(y1, y2);
  if (count > kLargestBox) return;
  const std::vector<uint8_t> before = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  const fuzzing::PlaneCopy planes = fuzzing::copy_planes(s.prog);
  const pc::FarBuffer segment{s.buffer.segment, 0};
  std::vector<uint8_t> expected = fuzzing::copy_memory(s.prog, segment, kPlaneBytes);
  PlaneModel model{planes};
  uint32_t next = s.buffer.offset;
  for (uint32_t row = 0; row < visits(y1, y2); ++row) {
    for (uint32_t column = 0; column < visits(x1, x2); ++column) {
      expected[next++ & 0xFFFF] = model.pixel(s.prog.scr.draw_offset, static_cast<int16_t>(x1 + column),
                                              static_cast<int16_t>(y1 + row));
    }
  }
  lib::ScrGetBlock(x1, y1, x2, y2, s.buffer);
  const std::vector<uint8_t> after = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  const uint32_t start = uint32_t{s.buffer.segment} << 4;
  for (uint32_t a = 0; a < kConventionalMemory; ++a) {
    if (before[a] == after[a]) continue;
    fuzzing::check(a >= start && a - start < kPlaneBytes, "ScrGetBlock wrote outside its buffer's segment");
  }
  fuzzing::check(fuzzing::copy_planes(s.prog) == planes, "ScrGetBlock changed video memory");
  fuzzing::check_agrees(fuzzing::copy_memory(s.prog, segment, kPlaneBytes), expected, "ScrGetBlock's block");
}

void fill_box(Setup& s, FuzzedDataProvider& input) {
  const auto x1 = input.ConsumeIntegral<int16_t>(), y1 = input.ConsumeIntegral<int16_t>();
  const auto x2 = input.ConsumeIntegral<int16_t>(), y2 = input.ConsumeIntegral<int16_t>();
  const auto colour = input.ConsumeIntegral<uint16_t>();
  if (uint64_t{visits(x1, x2)} * visits(y1, y2) > kLargestBox) return;
  const fuzzing::PlaneCopy planes = fuzzing::copy_planes(s.prog);
  PlaneModel model{planes};
  for (int y = 0; y < fuzzing::kScreenHeight; ++y) {
    for (int x = 0; x < fuzzing::kScreenWidth; ++x) {
      if (in_span(x, x1, x2) && in_span(y, y1, y2)) plot(model, s, x, y, colour);
    }
  }
  lib::ScrFillBox(x1, y1, x2, y2, colour);
  fuzzing::check_only_clipped_pixels_changed(s.prog, planes, s.clip, [&](int x, int y) {
    return in_span(x, x1, x2) && in_span(y, y1, y2);
  });
  fuzzing::check_agrees(fuzzing::copy_planes(s.prog), model.bytes, "ScrFillBox's pixels");
}

// The line walk runs in 16-bit arithmetic, which holds for end points at most 16,383 apart in each
// coordinate: such a line stays in their bounding box. A longer one walks wherever its wrapped error
// term takes it, and only the clip window bounds it.
bool short_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return std::abs(int{x2} - x1) <= 16383 && std::abs(int{y2} - y1) <= 16383;
}

// ScrBox: a line when the corners share a row or column; else the four sides, then each corner again.
void box_by_model(PlaneModel& model, const Setup& s, int x1, int y1, int x2, int y2, uint16_t colour) {
  const auto line = [&](int ax, int ay, int bx, int by) {
    bresenham(ax, ay, bx, by, [&](int x, int y) { plot(model, s, x, y, colour); });
  };
  if (x1 == x2 || y1 == y2) return line(x1, y1, x2, y2);
  line(x2, y1, x1, y1);
  line(x2, y2, x1, y2);
  line(x1, y1, x1, y2);
  line(x2, y1, x2, y2);
  for (const auto& [x, y] : {std::pair{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}}) plot(model, s, x, y, colour);
}

void line_or_box(Setup& s, FuzzedDataProvider& input, bool box) {
  const auto x1 = input.ConsumeIntegral<int16_t>(), y1 = input.ConsumeIntegral<int16_t>();
  const auto x2 = input.ConsumeIntegral<int16_t>(), y2 = input.ConsumeIntegral<int16_t>();
  const auto colour = input.ConsumeIntegral<uint16_t>();
  const std::vector<uint8_t> before = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  const fuzzing::PlaneCopy planes = fuzzing::copy_planes(s.prog);
  const bool bounded = short_line(x1, y1, x2, y2);
  PlaneModel model{planes};
  if (box && bounded) box_by_model(model, s, x1, y1, x2, y2, colour);
  if (!box && bounded) bresenham(x1, y1, x2, y2, [&](int x, int y) { plot(model, s, x, y, colour); });
  if (box) {
    lib::ScrBox(x1, y1, x2, y2, colour);
  } else {
    lib::ScrLine(x1, y1, x2, y2, colour);
  }
  check_memory_unchanged(s.prog, before, "a line changed PC memory");
  fuzzing::check_only_clipped_pixels_changed(s.prog, planes, s.clip, [&](int x, int y) {
    return !bounded || (between(x, x1, x2) && between(y, y1, y2));
  });
  if (bounded) fuzzing::check_agrees(fuzzing::copy_planes(s.prog), model.bytes, box ? "ScrBox's pixels" : "ScrLine's pixels");
}

void line_diff(Setup& s, FuzzedDataProvider& input) {
  const auto x1 = input.ConsumeIntegral<int16_t>(), y1 = input.ConsumeIntegral<int16_t>();
  const auto x2 = input.ConsumeIntegral<int16_t>(), y2 = input.ConsumeIntegral<int16_t>();
  const auto value = input.ConsumeIntegral<uint16_t>();
  const std::vector<uint8_t> before = fuzzing::copy_memory(s.prog, {0, 0}, kConventionalMemory);
  const fuzzing::PlaneCopy planes = fuzzing::copy_planes(s.prog);
  PlaneModel model{planes};
  uint16_t differing = 0;
  bresenham(x1, y1, x2, y2, [&](int x, int y) {
    differing += model.pixel(s.prog.scr.draw_offset, static_cast<int16_t>(x), static_cast<int16_t>(y)) != value;
  });
  const uint16_t counted = lib::ScrLineDiff(x1, y1, x2, y2, value);
  check_memory_unchanged(s.prog, before, "ScrLineDiff changed PC memory");
  fuzzing::check(fuzzing::copy_planes(s.prog) == planes, "ScrLineDiff changed video memory");
  if (short_line(x1, y1, x2, y2)) {
    fuzzing::check_agrees(std::vector<uint16_t>{counted}, std::vector<uint16_t>{differing}, "ScrLineDiff's count");
  }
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
