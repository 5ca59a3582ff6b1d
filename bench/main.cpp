// korvath-bench: every benchmark against its floor, printed and written as JSON.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "bench/benchmarks.h"

int main(int argc, char** argv) {
  bench::Paths paths{KORVATH_DATA, KORVATH_DEMO, {}};
  std::string json;
  bool window_only = false;  // the window's benchmarks alone, which need an X server of their own
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json" && i + 1 < argc) {
      json = argv[++i];
    } else if (a == "--window-only") {
      window_only = true;
    } else if (a == "--data" && i + 1 < argc) {
      paths.data = argv[++i];
    } else if (a == "--demo" && i + 1 < argc) {
      paths.demo = argv[++i];
    } else if (a == "--smoke") {
      bench::set_smoke_run(true);
    } else {
      std::cerr << "usage: korvath-bench [--json FILE] [--data DIR] [--demo PROGRAM] [--window-only] [--smoke]\n";
      return 2;
    }
  }
  std::string scratch = (std::filesystem::temp_directory_path() / "korvath-bench-XXXXXX").string();
  if (!mkdtemp(scratch.data())) {
    std::cerr << "korvath-bench: no temporary folder: " << std::strerror(errno) << "\n";
    return 1;
  }
  paths.scratch = scratch;
  int status = 0;
  try {
    bench::Report report;
    if (!window_only) {
      const double show_frame_floor = bench::frame_path(report, paths);
      bench::drawing(report);
      bench::file_search(report, paths);
      bench::window_picture(report);
      bench::tour(report, paths, show_frame_floor);
    }
    bench::window(report, paths);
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
