// The window a program of its own runs in (the window library, which needs SDL2): how it opens and
// behaves, and opening it for host::RunSettings::window.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/frontend.h"
#include "host/picture_scaling.h"

namespace host {

// How a program's window opens and behaves.
struct WindowSettings {
  std::optional<int> scale;        // start size: each PC pixel row N screen rows; none: the largest that fits
  Scaling scaling = Scaling::kSharp;
  bool fullscreen = false;         // start in full screen
  bool mute = false;               // no sound
  std::filesystem::path shot_dir;  // where the screenshot keys write; empty: the current directory
  std::string title;               // the title, before what the window has to say; empty: the program's name
};

// The window for a run, or nullptr when no display can be opened (window_unavailable says why): then
// the run is headless.
std::unique_ptr<Frontend> open_window(const WindowSettings& settings = {});

// Why no window could open here (no display answers, or SDL found only a driver that shows nothing to
// anyone), or nothing when one can. Opens no window.
std::optional<std::string> window_unavailable();

}  // namespace host
