// The command line of korvath-demo.
#pragma once
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/runner.h"
#include "host/window.h"

namespace demo {

struct Options {
  bool headless = false;        // never open a window, even with a display
  bool sample_data = false;     // mount the sample data set that came with the program as drive C:
  host::RunSettings run;        // drive C:, key script, pace, trace and recording (never a window here)
  host::WindowSettings window;  // the window, when there is one
  std::string screenshot;       // PNG of the frame on screen when the run ends
  bool check_window = false;    // only say whether a window can open here
  std::filesystem::path settings_file;  // as given; empty: the default (korvath-demo/settings_file.h)
};

// Reads the arguments after the program name and, for a window's run, the settings file under them:
// the command line wins, and an entry of the file that cannot be read is left out with a line on
// `warnings` saying where and why. The window's changes are kept in the file from then on. Returns
// nothing when --help or --version was asked for and its text written to `out`. Throws
// korvath::UsageError naming the option on a bad command line.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::ostream& out,
                                     std::ostream& warnings = std::cerr);

}  // namespace demo
