// The groups of benchmarks that `make bench` runs, and what they need from the build.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/harness.h"

namespace bench {

struct Paths {
  std::filesystem::path data;     // the sample data set, mounted as drive C:
  std::filesystem::path demo;     // the demo program, for the headless tour
  std::filesystem::path scratch;  // a folder of the benchmarks' own
  std::filesystem::path web_tour;  // the web build's tour (korvath-tour.js), for node; empty: none built
  std::filesystem::path node;
};

inline std::string per_second(double seconds_per_call, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f %s/s", 1 / seconds_per_call, unit);
  return text;
}

void frame_path(Report& report, const Paths& paths);
void drawing(Report& report);
// A DOS search of a folder of 10,000 entries, each FileFindNext at the same cost.
void file_search(Report& report, const Paths& paths);
// The window's sharp scaling at full-screen sizes.
void window_picture(Report& report);
void tour(Report& report, const Paths& paths);
// The window in an X server of its own: the pace in a 4K full screen, and its CPU time a picture.
void window(Report& report, const Paths& paths);

}  // namespace bench
