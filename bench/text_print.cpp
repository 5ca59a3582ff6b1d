// TxtPrint speed: a full line of mixed Latin and Hangul, and of symbols, on the modelled PC.
#include <benchmark/benchmark.h>

#include <string>

#include "library/program.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"
#include "video/scr.h"

namespace {

void print_line(benchmark::State& state, const char* utf8) {
  lib::Program prog;
  lib::ScrInit();
  const pc::FarBuffer text = prog.machine.data().make_text(lib::utf8_to_johab(utf8).bytes);
  for (auto _ : state) lib::TxtPrint(0, 0, 0xFF0F, text);
}

void BM_TxtPrintMixedLine(benchmark::State& state) { print_line(state, "Score 12345 한글 글꼴 미리보기 뷁 쀍"); }
void BM_TxtPrintBoxLine(benchmark::State& state) { print_line(state, "╔══════════════════╗"); }

BENCHMARK(BM_TxtPrintMixedLine);
BENCHMARK(BM_TxtPrintBoxLine);

}  // namespace
