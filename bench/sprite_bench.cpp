// SprDraw of a 100 by 120 frame (as stored, mirrored, half off the screen) in pixels per second, each
// beside a plain host loop that stores the same visible bytes into a plane-ordered buffer.
#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <vector>

#include "library/program.h"
#include "library/frame_file.h"
#include "video/scr.h"
#include "video/spr.h"

namespace {

constexpr int16_t kWidth = 100, kHeight = 120;

enum Placement : int64_t { kAsStored, kMirrored, kHalfOff };

struct Placed {
  int16_t x, y;
  bool mirrored;
  int16_t first_column, visible_width;  // source columns drawn, as stored
};

Placed placed(int64_t placement) {
  switch (placement) {
    case kMirrored: return {110, 40, true, 0, kWidth};
    case kHalfOff: return {-50, 40, false, 50, 50};
    default: return {110, 40, false, 0, kWidth};
  }
}

// A figure on a transparent ground: an ellipse filling the frame, outside it 255.
std::vector<uint8_t> frame_pixels() {
  std::vector<uint8_t> pixels;
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      const int dx = 2 * c - kWidth + 1, dy = 2 * r - kHeight + 1;
      const bool inside = dx * dx * kHeight * kHeight + dy * dy * kWidth * kWidth <= kWidth * kWidth * kHeight * kHeight;
      pixels.push_back(inside ? static_cast<uint8_t>((r * kWidth + c) % 254) : 255);
    }
  }
  return pixels;
}

void BM_SprDraw(benchmark::State& state) {
  lib::Program prog;
  lib::ScrInit();
  const pc::FarBuffer table = prog.machine.data().allocate(48);
  const pc::FarBuffer data = *prog.machine.far_heap().allocate_zeroed(65534);
  lib::SprSetTable(table);
  lib::SprSetData(0, data);
  lib::FrameImage frame;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.pixels = frame_pixels();
  const std::vector<uint8_t> file = lib::encode_sprite_file({0, {frame}});
  prog.machine.memory().write_block(data, std::span(file).subspan(lib::kFramePrefixBytes));
  const Placed at = placed(state.range(0));
  lib::SprSetFacing(0, at.mirrored ? 1 : 0);
  for (auto _ : state) {
    lib::SprDraw(0, 0, at.x, at.y);
    benchmark::DoNotOptimize(prog.machine.vga().plane(0).data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * at.visible_width * kHeight);
}

// The yardstick: the visible source bytes, read in drawing order, each stored unless it is 255 at its
// pixel's place in four 64 KiB planes laid end to end.
void BM_PlainPlaneCopy(benchmark::State& state) {
  const std::vector<uint8_t> source = frame_pixels();
  std::vector<uint8_t> planes(4 * 0x10000);
  const Placed at = placed(state.range(0));
  const int16_t left = at.x < 0 ? 0 : at.x;
  const auto copy_rows = [&](auto byte_of_row) {
    for (int r = 0; r < kHeight; ++r) {
      const uint8_t* row = source.data() + r * kWidth;
      uint8_t* line = planes.data() + (at.y + r) * 80;
      for (int i = 0; i < at.visible_width; ++i) {
        const uint8_t byte = byte_of_row(row, i);
        const int x = left + i;
        if (byte != 255) line[(x & 3) * 0x10000 + x / 4] = byte;
      }
    }
  };
  for (auto _ : state) {
    if (at.mirrored) {
      copy_rows([](const uint8_t* row, int i) { return row[kWidth - 1 - i]; });
    } else {
      copy_rows([&](const uint8_t* row, int i) { return row[at.first_column + i]; });
    }
    benchmark::DoNotOptimize(planes.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * at.visible_width * kHeight);
}

void placements(benchmark::internal::Benchmark* b) {
  b->ArgName("placement");
  for (int64_t p : {kAsStored, kMirrored, kHalfOff}) b->Arg(p);
}

BENCHMARK(BM_SprDraw)->Apply(placements);
BENCHMARK(BM_PlainPlaneCopy)->Apply(placements);

}  // namespace
