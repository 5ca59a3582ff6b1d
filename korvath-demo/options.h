// The command line of korvath-demo.
#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/runner.h"
#include "host/window_frontend.h"

namespace demo {

struct Options {
  bool headless = false;        // never open a window, even with a display
  bool sample_data = false;     // mount the sample data set that came with the program as drive C:
  host::RunSettings run;        // drive C:, key script, pace, trace and recording (never a window here)
  host::WindowSettings window;  // the window, when there is one
  std::string screenshot;       // PNG of the frame on screen when the run ends
  bool check_window = false;    // only say whether a window can open here
};

// Reads the arguments after the program name. Returns nothing when --help or --version was asked for
// and its text written to `out`. Throws korvath::UsageError naming the option on a bad command line.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::ostream& out);

}  // namespace demo
