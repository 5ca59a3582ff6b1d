// The demo program as a user runs it, each run started and measured as /usr/bin/time would (see
// child_run.h): the headless tour of every move with pacing off, its frames against the floor of a
// shown frame (bench/frame_floor.h) timed in turns with it; its peak memory for a short script and one
// a thousand times as long; and a start that ends at once.
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/child_run.h"
#include "bench/frame_floor.h"

namespace bench {

namespace {

// Walk right, every kick and punch, the projectile twice, walk back: every move once.
constexpr const char* kEveryMove = "66973821558444";

long frames_in_trace(const std::filesystem::path& trace) {
  std::ifstream in(trace);
  long frames = 0;
  for (std::string line; std::getline(in, line);) frames += line.find("\"event\":\"frame\"") != std::string::npos;
  return frames;
}

// A script of every move `tours` times, then Q, in a file (a long one would not fit a command line).
std::filesystem::path tour_script(const Paths& paths, int tours) {
  const std::filesystem::path file = paths.scratch / ("tour-" + std::to_string(tours) + ".keys");
  std::ofstream out(file, std::ios::binary);
  for (int i = 0; i < tours; ++i) out << kEveryMove;
  out << 'q';
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

struct Tour {
  std::vector<double> seconds_a_frame;
  std::vector<double> peak_mib;
  long frames = 0;
};

std::vector<std::string> native_tour(const Paths& paths, const std::filesystem::path& script,
                                     const std::filesystem::path& trace) {
  return {paths.demo.string(), "--headless", "--dir",  paths.data.string(), "--fps",  "0",
          "--mute",            "--keys-file", script.string(), "--trace", trace.string()};
}

// One run of the tour, with its trace, which counts the frames it showed.
void run_native(const Paths& paths, const std::filesystem::path& script, Tour& tour) {
  const std::filesystem::path trace = paths.scratch / "tour.jsonl";
  const ChildRun run = run_measured(native_tour(paths, script, trace));
  tour.frames = frames_in_trace(trace);
  if (tour.frames == 0) throw std::runtime_error("the tour showed no frame");
  tour.seconds_a_frame.push_back(run.seconds / static_cast<double>(tour.frames));
  tour.peak_mib.push_back(run.peak_mib);
}

Tour run_tours(const Paths& paths, int tours, int runs) {
  const std::filesystem::path script = tour_script(paths, tours);
  Tour tour;
  for (int i = 0; i < runs; ++i) run_native(paths, script, tour);
  return tour;
}

// The web build's tour in node, which reports its frames and its time from the demo's start to its end.
void run_web(const Paths& paths, int tours, Tour& tour) {
  std::string keys;
  for (int i = 0; i < tours; ++i) keys += kEveryMove;
  const std::string output = run_for_output({paths.node.string(), paths.web_tour.string(), keys + "q"});
  long frames = 0;
  double seconds = 0;
  if (std::sscanf(output.c_str(), "{\"frames\":%ld,\"seconds\":%lf}", &frames, &seconds) != 2 || frames == 0) {
    throw std::runtime_error("the web tour said: " + output);
  }
  tour.frames = frames;
  tour.seconds_a_frame.push_back(seconds / static_cast<double>(frames));
}

bool web_built(const Paths& paths) {
  return !paths.web_tour.empty() && !paths.node.empty() && std::filesystem::exists(paths.web_tour);
}

// Against the floor of as many shown frames, timed in turns with the runs.
void frame_rate(Report& report, const Tour& native, const std::vector<double>& floor_seconds_a_frame) {
  Result result{.name = "headless tour, --fps 0",
                .timing = timing_of(native.seconds_a_frame, floor_seconds_a_frame),
                .most = 1.6};
  result.figure = per_second(result.timing.subject_median, "shown frames");
  const double frames_a_second = 1 / result.timing.subject_median;
  result.extra = {{"shown frames a run", static_cast<double>(native.frames)},
                  {"shown frames a second", frames_a_second},
                  {"floor frames a second", 1 / result.timing.floor_median}};
  result.goals = {{"at least 70,000 shown frames a second", frames_a_second >= 70000}};
  report.add(std::move(result));
}

// The floor of the web tour's frame is the native one, timed in turns with it.
void web_rate(Report& report, const Tour& web, const Tour& native) {
  if (web.frames != native.frames) throw std::runtime_error("the web tour showed other frames than the native one");
  Result result{.name = "web tour in node, --fps 0",
                .timing = timing_of(web.seconds_a_frame, native.seconds_a_frame),
                .most = 1.3};
  result.figure = per_second(result.timing.subject_median, "shown frames");
  report.add(std::move(result));
}

// Memory is the peak of the whole program, as its parent's wait reports it; the floor is the same for
// a script a thousand times shorter.
void memory(Report& report, const Paths& paths) {
  const bool smoke = smoke_run();
  const int short_tours = smoke ? 1 : 10, long_tours = smoke ? 2 : 10000;
  const Tour short_tour = run_tours(paths, short_tours, 1), long_tour = run_tours(paths, long_tours, 1);
  Result result{.name = "memory of the tour, " + std::to_string(long_tours) + " tours",
                .timing = timing_of(long_tour.peak_mib, short_tour.peak_mib),
                .unit = "MiB"};
  char figure[64];
  std::snprintf(figure, sizeof figure, "%.1f MiB peak", result.timing.subject_median);
  result.figure = figure;
  result.extra = {{"peak MiB of " + std::to_string(short_tours) + " tours", result.timing.floor_median},
                  {"shown frames of the long script", static_cast<double>(long_tour.frames)}};
  result.goals = {{"at most 1 MiB more than " + std::to_string(short_tours) + " tours",
                   result.timing.subject_median <= result.timing.floor_median + 1}};
  report.add(std::move(result));
}

// From the start of the program to its end with the window's libraries nowhere needed; the floor
// starts and ends a program that does nothing.
void start(Report& report, const Paths& paths) {
  const int runs = smoke_run() ? 1 : 21;
  std::vector<double> starts, floors;
  for (int i = 0; i < runs; ++i) {
    starts.push_back(run_measured({paths.demo.string(), "--headless", "--dir", paths.data.string(), "--keys", "q"}).seconds);
    floors.push_back(run_measured({"/bin/true"}).seconds);
  }
  Result result{.name = "headless start, --keys q", .timing = timing_of(starts, floors)};
  char figure[64];
  std::snprintf(figure, sizeof figure, "%.2f ms", result.timing.subject_median * 1e3);
  result.figure = figure;
  result.goals = {{"at most 3 ms", result.timing.subject_median <= 0.003}};
  report.add(std::move(result));
}

}  // namespace

void tour(Report& report, const Paths& paths) {
  const bool smoke = smoke_run(), web = web_built(paths);
  const int tours = smoke ? 1 : 200, runs = smoke ? 1 : 15;
  const std::filesystem::path script = tour_script(paths, tours);
  FrameFloor floor(paths.data);
  Tour native, in_node;
  std::vector<double> floor_seconds;
  for (int i = 0; i < runs; ++i) {
    run_native(paths, script, native);
    floor_seconds.push_back(floor.seconds_a_frame(native.frames));
    if (web) run_web(paths, tours, in_node);
  }
  frame_rate(report, native, floor_seconds);
  if (web) {
    web_rate(report, in_node, native);
  } else {
    std::printf("web tour in node: no web build (emscripten) to time\n");
  }
  memory(report, paths);
  start(report, paths);
}

}  // namespace bench
