// The command line of korvath-demo.
#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/picture_scaling.h"

namespace host {

struct Options {
  bool headless = false;          // never open a window, even with a display
  std::string dir;                // mounted as the program's current directory (drive C:); empty: the current one
  std::string keys;               // the key script of a headless run
  std::string trace;              // JSON lines of keys, frames, bells and the end
  std::string screenshot;         // PNG of the frame on screen when the run ends
  std::string shot_dir;           // where the window's screenshot keys write; empty: the current directory
  std::string record;             // animated GIF of what the screen showed
  std::optional<int> scale;       // window start size; default: the largest that fits the screen
  Scaling scaling = Scaling::kSharp;
  bool fullscreen = false;
  std::string title = "Korvath 2";  // the window's title: the game's name
  int fps = 10;                   // flipped pages a second; 0: as fast as the display allows
  bool mute = false;
  bool check_window = false;      // only say whether a window can open here
};

// Reads the arguments after the program name. Returns nothing when --help or --version was asked for
// and its text written to `out`. Throws korvath::UsageError naming the option on a bad command line.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::ostream& out);

}  // namespace host
