// Timing, the printed table and the JSON file of the benchmarks.
#include "bench/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/output_file.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Measures pairs of functions and gathers the results. time_pair finds how many calls fill a batch
// for each side, then runs the batches in turn and keeps the fastest of each. Report::add prints a
// result at once and stores it for the summary, the verdict and the JSON text. The smoke flag is
// shared by all of this, so it must be set before the first timing.
constexpr double kBatchSeconds = 0.01;
constexpr int kRounds = 30;

bool smoke = false;

double run_batch(const std::function<void()>& fn, long calls) {
  const auto start = Clock::now();
  for (long i = 0; i < calls; ++i) fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Calls enough for one batch to take about kBatchSeconds.
long calibrate(const std::function<void()>& fn) {
  long calls = 1;
  while (true) {
    const double seconds = run_batch(fn, calls);
    // A quarter of the target is long enough to scale from: if 256 calls take 4 ms, the batch
    // becomes 256 * 0.01 / 0.004 = 640 calls. A call slower than the whole target still gets a
    // batch of one, and the 1e-9 keeps a reading of zero from dividing.
    if (seconds >= kBatchSeconds / 4 || calls > (1L << 30)) {
      return std::max(1L, static_cast<long>(static_cast<double>(calls) * kBatchSeconds / std::max(seconds, 1e-9)));
    }
    calls *= 4;
  }
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// The empty asm takes the pointer and claims to touch memory, so the compiler must finish the
// stores behind it.
void keep(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

void set_smoke_run(bool on) { smoke = on; }
bool smoke_run() { return smoke; }

Timing time_pair(const std::function<void()>& subject, const std::function<void()>& floor) {
  if (smoke) return {run_batch(subject, 1), run_batch(floor, 1)};
  const long subject_calls = calibrate(subject), floor_calls = calibrate(floor);
  Timing best{1e30, 1e30};
  // Taking turns lets a slow spell of the machine fall on both sides. The two minimums may come
  // from different rounds.
  for (int round = 0; round < kRounds; ++round) {
    best.subject = std::min(best.subject, run_batch(subject, subject_calls) / static_cast<double>(subject_calls));
    best.floor = std::min(best.floor, run_batch(floor, floor_calls) / static_cast<double>(floor_calls));
  }
  return best;
}

void Report::add(Result result) {
  // Goals are dropped before the result is printed or stored, so holds() is true for it from here
  // on.
  if (smoke) {
    result.most.reset();
    result.goals_missed.clear();
  }
  std::printf("%-34s %-28s %9.3f us  floor %9.3f us  ratio %6.2f", result.name.c_str(), result.figure.c_str(),
              result.subject_seconds * 1e6, result.floor_seconds * 1e6, result.ratio());
  if (result.most) std::printf("  (goal <= %.2f: %s)", *result.most, result.ratio() <= *result.most ? "holds" : "MISSED");
  std::printf("\n");
  for (const auto& [name, value] : result.extra) std::printf("%-34s   %s: %.2f\n", "", name.c_str(), value);
  for (const std::string& missed : result.goals_missed) std::printf("%-34s   goal MISSED: %s\n", "", missed.c_str());
  std::fflush(stdout);
  // The move comes last because the lines above still read result.
  results_.push_back(std::move(result));
}

bool Report::all_hold() const {
  return std::all_of(results_.begin(), results_.end(), [](const Result& r) { return r.holds(); });
}

void Report::print_summary() const {
  if (smoke) {
    std::printf("every benchmark ran once; a smoke run judges no goal\n");
    return;
  }
  int missed = 0;
  // A benchmark counts once, however many of its goals it misses.
  for (const Result& r : results_) missed += r.holds() ? 0 : 1;
  if (missed == 0) {
    std::printf("every goal holds\n");
  } else {
    std::printf("%d benchmark(s) miss a goal\n", missed);
  }
}

void Report::write_json(const std::string& path) const {
  std::ostringstream out;
  out << "{\"benchmarks\": [\n";
  for (size_t i = 0; i < results_.size(); ++i) {
    const Result& r = results_[i];
    out << "  {\"name\": " << json_string(r.name) << ", \"figure\": " << json_string(r.figure)
        << ", \"seconds\": " << r.subject_seconds << ", \"floor_seconds\": " << r.floor_seconds
        << ", \"ratio\": " << r.ratio();
    if (r.most) out << ", \"goal_ratio_at_most\": " << *r.most;
    // Extra figures become keys beside the fixed ones, so their names must differ from those.
    for (const auto& [name, value] : r.extra) out << ", " << json_string(name) << ": " << value;
    out << ", \"holds\": " << (r.holds() ? "true" : "false") << "}" << (i + 1 < results_.size() ? "," : "") << "\n";
  }
  out << "]}\n";
  const std::string text = out.str();
  support::write_output(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace bench
