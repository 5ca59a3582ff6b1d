// korvath-demo's settings file: what the player last chose in the window, read at start and written
// again whenever the player changes something there. It lives in the user's configuration folder
// ($XDG_CONFIG_HOME/korvath/korvath-demo.conf, by default ~/.config/korvath/korvath-demo.conf); each
// entry is a line "name = value" whose name is a long option of the command line, which takes the
// same value and wins over the file.
#pragma once
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/window.h"

namespace demo {

// The options a settings file may set.
bool is_settings_entry(std::string_view name);

// Where the settings are kept: in $XDG_CONFIG_HOME, else in $HOME/.config; empty when neither is set.
std::filesystem::path default_settings_path();

struct SettingsEntry {
  int line = 0;
  std::string name, value;
};

struct SettingsRead {
  std::vector<SettingsEntry> entries;  // in the file's order
  std::vector<std::string> problems;   // "FILE:LINE: what is wrong", for the lines left out
};

// The entries of a file: "name = value" lines, with blank lines and lines starting with # between them.
// A file that is not there has none; one that cannot be read is a problem of its own.
SettingsRead read_settings(const std::filesystem::path& path);

using SettingsValues = std::vector<std::pair<std::string, std::string>>;

// What the window's settings and the pace are as entries of the file: window-size, window-place,
// scaling, fullscreen, fps, mute and volume.
SettingsValues window_entries(const host::WindowSettings& settings, int pace);

// Writes the values into the file, each into the first line of its name (later lines of that name
// go), new ones at the end; every other line stays as it was, so the player's comments, key bindings
// and even lines the program cannot read are kept. Follows a link to the file it names, and makes the
// configuration folder when it is missing. Throws korvath::Error when the file cannot be written (a
// file the user may not write is not replaced).
void write_settings(const std::filesystem::path& path, const SettingsValues& values);

// The window's `changed` for a settings file: writes the file at each change and says once, on `errors`,
// when it cannot.
std::function<void(const host::WindowSettings&, int)> keep_settings_in(std::filesystem::path path,
                                                                       std::ostream& errors);

}  // namespace demo
