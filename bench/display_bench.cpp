// Whole-page work of the display kernel and the frame render, each beside a memcpy of as many bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "library/program.h"
#include "video/scr.h"

namespace {

void BM_ScrClear(benchmark::State& state) {
  lib::Program prog;
  lib::ScrInit();
  uint16_t colour = 0;
  for (auto _ : state) lib::ScrClear(++colour);
  state.SetBytesProcessed(state.iterations() * 64000);
}

void BM_ScrCopyPage(benchmark::State& state) {
  lib::Program prog;
  lib::ScrInit();
  for (auto _ : state) lib::ScrCopyPage(1, 2);
  state.SetBytesProcessed(state.iterations() * 64000);
}

void BM_FrameRender(benchmark::State& state) {
  lib::Program prog;
  lib::ScrInit();
  pc::Frame frame;
  for (auto _ : state) {
    prog.machine.display().render(frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}

// The yardstick: copying the same 64,000 bytes with memcpy.
void BM_Memcpy64000(benchmark::State& state) {
  std::vector<uint8_t> from(64000, 7), to(64000);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}

BENCHMARK(BM_ScrClear);
BENCHMARK(BM_ScrCopyPage);
BENCHMARK(BM_FrameRender);
BENCHMARK(BM_Memcpy64000);

}  // namespace
