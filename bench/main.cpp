// korvath-bench: every benchmark against its floor, printed and written as JSON.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "bench/benchmarks.h"
#include "bench/child_run.h"

// Runs the chosen benchmark groups in a fixed order into one report, prints its summary and, if
// asked, writes it as JSON. The exit status is 0 when every result holds, 1 when one does not or
// something throws, and 2 for a bad argument. The groups that take the paths share one scratch
// folder, made after the arguments are read and removed at the end.
int main(int argc, char** argv) {
  // The small process that starts a measured program: before anything else, so that it stays small.
  if (argc > 1 && std::strcmp(argv[1], bench::kMeasureChild) == 0) return bench::measure_child(argc, argv);
  bench::Paths paths{KORVATH_DATA, KORVATH_DEMO, {}, KORVATH_WEB_TOUR, KORVATH_NODE};
  std::string json, only;
  bool window_only = false;  // the window's benchmarks alone, which need an X server of their own
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value matches only when one follows, so a trailing "--json" falls
    // through to the usage text and status 2.
    if (a == "--json" && i + 1 < argc) {
      json = argv[++i];
    } else if (a == "--window-only") {
      window_only = true;
    } else if (a == "--data" && i + 1 < argc) {
      paths.data = argv[++i];
    } else if (a == "--demo" && i + 1 < argc) {
      paths.demo = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (a == "--smoke") {
      bench::set_smoke_run(true);
    } else {
      std::cerr << "usage: korvath-bench [--json FILE] [--data DIR] [--demo PROGRAM] [--only GROUP] [--window-only]"
                   " [--smoke]\n  GROUP: frames, drawing, search, picture, tour or window\n";
      return 2;
    }
  }
  std::string scratch = (std::filesystem::temp_directory_path() / "korvath-bench-XXXXXX").string();
  // mkdtemp replaces the six X's in the string itself, so the path is copied into paths only
  // afterwards.
  if (!mkdtemp(scratch.data())) {
    std::cerr << "korvath-bench: no temporary folder: " << std::strerror(errno) << "\n";
    return 1;
  }
  paths.scratch = scratch;
  int status = 0;
  // Catching here lets a benchmark that throws still reach the removal of the scratch folder
  // below.
  try {
    bench::Report report;
    // --window-only wins over --only: given with "--only tour", it still runs just the window
    // group.
    const auto chosen = [&](const char* group) { return window_only ? std::strcmp(group, "window") == 0
                                                                    : only.empty() || only == group; };
    if (chosen("frames")) bench::frame_path(report, paths);
    if (chosen("drawing")) bench::drawing(report);
    if (chosen("search")) bench::file_search(report, paths);
    if (chosen("picture")) bench::window_picture(report);
    if (chosen("tour")) bench::tour(report, paths);
    if (chosen("window")) bench::window(report, paths);
    report.print_summary();
    if (!json.empty()) {
      report.write_json(json);
      std::cout << "written to " << json << "\n";
    }
    status = report.all_hold() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "korvath-bench: " << e.what() << "\n";
    status = 1;
  }
  std::filesystem::remove_all(paths.scratch);
  return status;
}
