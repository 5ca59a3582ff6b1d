// The window a program of its own runs in (the window library, which needs SDL2): how it opens and
// behaves, and opening it for host::RunSettings::window.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/key_bindings.h"
#include "host/picture_scaling.h"

namespace host {

struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};
struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// How a program's window opens and behaves.
struct WindowSettings {
  std::optional<int> scale;            // start size: each PC pixel row N screen rows; wins over `size`
  std::optional<WindowSize> size;      // start size in screen pixels; neither: the largest scale that fits
  std::optional<ScreenPoint> position; // where the window's top left corner starts; none: centred
  Scaling scaling = Scaling::kSharp;
  bool gpu = true;                     // scale on the GPU where SDL's renderer is accelerated
  bool fullscreen = false;             // start in full screen
  bool mute = false;                   // no sound
  int volume = 100;                    // the beep's loudness, per cent
  KeyBindings keys;                    // keys that stand for other keys of the PC's
  std::vector<std::string> program_keys;  // the program's own keys for the help, a line each
  std::filesystem::path shot_dir;      // where the screenshot and recording keys write; empty: the current directory
  std::string title;                   // the title, before what the window has to say; empty: the program's name
  // Called whenever the player has changed something in the window: its size or place, the scaling,
  // full screen, the pace or the sound. The settings as they are then (size and position: the
  // window's outside full screen; no scale), and the pace in pages a second (0: as fast as can be).
  std::function<void(const WindowSettings&, int pace)> changed;
};

// The window for a run, or nullptr when no display can be opened (window_unavailable says why): then
// the run is headless.
std::unique_ptr<Frontend> open_window(const WindowSettings& settings = {});

// Why no window could open here (no display answers, or SDL found only a driver that shows nothing to
// anyone), or nothing when one can. Opens no window.
std::optional<std::string> window_unavailable();

}  // namespace host
