// The headless tour as a user runs it: the demo program with pacing off and a long script of every
// move, timed from outside, with its peak memory; run at two lengths to show that memory stays flat.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchmarks.h"

extern char** environ;

namespace bench {

namespace {

// Walk right, every kick and punch, the projectile twice, walk back: every move once.
constexpr const char* kEveryMove = "66973821558444";

struct Run {
  double seconds = 0;
  long frames = 0;
  double peak_mib = 0;
};

long frames_in_trace(const std::filesystem::path& trace) {
  std::ifstream in(trace);
  long frames = 0;
  for (std::string line; std::getline(in, line);) frames += line.find("\"event\":\"frame\"") != std::string::npos;
  return frames;
}

Run run_tour(const Paths& paths, int repeats) {
  std::string keys;
  for (int i = 0; i < repeats; ++i) keys += kEveryMove;
  keys += 'q';
  const std::filesystem::path trace = paths.scratch / "tour.jsonl";
  std::vector<std::string> args = {paths.demo.string(), "--headless", "--dir", paths.data.string(), "--fps", "0",
                                   "--keys", keys, "--trace", trace.string(), "--mute"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + paths.demo.string());
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the headless tour did not end cleanly");
  }
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.frames = frames_in_trace(trace);
  run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on this host
  return run;
}

// The best of a few runs: the start of a process is noisy.
Run best_of(const Paths& paths, int repeats, int runs) {
  Run best;
  for (int i = 0; i < runs; ++i) {
    const Run r = run_tour(paths, repeats);
    if (i == 0 || r.seconds < best.seconds) best = r;
  }
  return best;
}

}  // namespace

// The floor of each shown frame is the ShowFrame floor: whatever the tour spends beyond it per frame
// is the program's own.
void tour(Report& report, const Paths& paths, double show_frame_floor_seconds) {
  const bool smoke = smoke_run();
  const Run short_run = best_of(paths, smoke ? 1 : 25, smoke ? 1 : 3);
  const Run long_run = best_of(paths, smoke ? 8 : 200, smoke ? 1 : 3);
  const double frames_per_second = static_cast<double>(long_run.frames) / long_run.seconds;
  Result result{.name = "headless tour, --fps 0",
                .figure = per_second(1 / frames_per_second, "shown frames"),
                .subject_seconds = 1 / frames_per_second,
                .floor_seconds = show_frame_floor_seconds};
  result.extra = {{"shown frames", static_cast<double>(long_run.frames)},
                  {"shown frames a second", frames_per_second},
                  {"peak MiB, short script", short_run.peak_mib},
                  {"peak MiB, script 8 times as long", long_run.peak_mib}};
  if (frames_per_second < 30000) result.goals_missed.push_back("at least 30,000 shown frames a second");
  if (long_run.peak_mib >= 32) result.goals_missed.push_back("under 32 MiB");
  if (long_run.peak_mib > short_run.peak_mib + 1) result.goals_missed.push_back("memory flat as the script grows");
  report.add(std::move(result));
}

}  // namespace bench
