// Reading and writing the settings file line by line, so that a write keeps what it does not own.
#include "korvath-demo/settings_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "support/error.h"
#include "support/output_file.h"

namespace demo {

namespace fs = std::filesystem;

namespace {

// Parses "name = value" lines into numbered entries and merges changed values back into the same
// file. keep_settings_in returns a callback that turns the window's settings into pairs with
// window_entries and hands them to write_settings, which rereads the file on each call, so lines
// edited by hand between two changes survive. Reading and merging both split lines with entry_of
// and so agree on what an entry is. The names bind and shot-dir are accepted here but not produced
// by window_entries, so its writes leave those lines alone.
constexpr std::string_view kEntries[] = {"window-size", "window-place", "scaling", "fullscreen", "fps",
                                         "mute",        "volume",       "bind",    "shot-dir"};

// The first lines of a new file.
constexpr const char* kHeading[] = {
    "# korvath-demo's settings, written by the window whenever you change something there and read at",
    "# start. Each entry is a command-line option of the same name (--scaling sharp), which wins over it.",
};

// Trimming \r lets a file with CRLF line ends read the same: " sharp\r" gives "sharp". Blank text
// has to return early, since substr would throw on npos.
std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

bool is_blank_or_comment(const std::string& line) {
  const std::string text = trimmed(line);
  return text.empty() || text[0] == '#';
}

// The entry's name on a line, or nothing for a line that is not "name = value".
std::optional<std::pair<std::string, std::string>> entry_of(const std::string& line) {
  // Only the first equals sign splits, so "bind = a=b" gives the name "bind" and the value "a=b".
  // An empty value is accepted, an empty name is not.
  const size_t equals = line.find('=');
  if (is_blank_or_comment(line) || equals == std::string::npos) return std::nullopt;
  std::string name = trimmed(std::string_view(line).substr(0, equals));
  if (name.empty()) return std::nullopt;
  return std::pair{std::move(name), trimmed(std::string_view(line).substr(equals + 1))};
}

// A missing file gives no lines, just as an empty one does; write_settings then starts from the
// heading.
std::vector<std::string> lines_of(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

bool is_settings_entry(std::string_view name) { return std::find(std::begin(kEntries), std::end(kEntries), name) != std::end(kEntries); }

fs::path default_settings_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The XDG base directory rules take only an absolute path; a relative one is to be ignored.
  if (config && *config == '/') return fs::path(config) / "korvath" / "korvath-demo.conf";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config" / "korvath" / "korvath-demo.conf";
  // read_settings takes the empty path as no entries, while write_settings throws on it.
  return {};
}

SettingsRead read_settings(const fs::path& path) {
  SettingsRead read;
  std::error_code error;
  if (path.empty() || !fs::exists(path, error)) return read;
  std::ifstream in(path);
  // On some systems a directory opens as a stream without failing, hence the second test.
  if (!in || fs::is_directory(path, error)) {
    read.problems.push_back(path.string() + ": cannot be read");
    return read;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // entry_of gives nothing for these lines too, so without this skip they would be reported as
    // problems. They still count in the line number.
    if (is_blank_or_comment(line)) continue;
    if (auto entry = entry_of(line)) {
      read.entries.push_back({number, std::move(entry->first), std::move(entry->second)});
    } else {
      read.problems.push_back(path.string() + ":" + std::to_string(number) + ": not an entry of the form name = value");
    }
  }
  return read;
}

SettingsValues window_entries(const host::WindowSettings& settings, int pace) {
  SettingsValues values;
  // An unset size or position yields no pair, so a value already in the file stays.
  if (settings.size) {
    values.emplace_back("window-size", std::to_string(settings.size->width) + "x" + std::to_string(settings.size->height));
  }
  if (settings.position) {
    values.emplace_back("window-place", std::to_string(settings.position->x) + "," + std::to_string(settings.position->y));
  }
  values.emplace_back("scaling", host::scaling_name(settings.scaling));
  values.emplace_back("fullscreen", flag(settings.fullscreen));
  values.emplace_back("fps", std::to_string(pace));
  values.emplace_back("mute", flag(settings.mute));
  values.emplace_back("volume", std::to_string(settings.volume));
  return values;
}

void write_settings(const fs::path& path, const SettingsValues& values) {
  if (path.empty()) throw korvath::Error("there is no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)");
  std::vector<std::string> lines = lines_of(path);
  if (lines.empty()) lines.assign(std::begin(kHeading), std::end(kHeading));
  // Marks the values already placed. With volume 30, the lines "volume = 50", "# mine", "volume =
  // 70" become "volume = 30", "# mine".
  std::vector<bool> written(values.size(), false);
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    const auto entry = entry_of(line);
    const auto value = entry ? std::find_if(values.begin(), values.end(),
                                            [&](const auto& v) { return v.first == entry->first; })
                             : values.end();
    if (value == values.end()) {
      kept.push_back(line);
      continue;
    }
    const size_t index = static_cast<size_t>(value - values.begin());
    if (!written[index]) kept.push_back(value->first + " = " + value->second);
    written[index] = true;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    if (!written[i]) kept.push_back(values[i].first + " = " + values[i].second);
  }
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) throw korvath::Error("cannot make the folder " + path.parent_path().string() + ": " + error.message());
  // Under the outputs' rule: through a link to its file, and never over what is not a file the user may write.
  support::write_output_with(path, support::Dash::kRefused, [&](support::OutputFile& out) {
    for (const std::string& line : kept) out.write(line + "\n");
  });
}

std::function<void(const host::WindowSettings&, int)> keep_settings_in(fs::path path, std::ostream& errors) {
  // Copies of the returned function share this flag, so the message appears once among them,
  // though each change tries the write again. The errors stream is held by reference and must
  // outlive them.
  auto said = std::make_shared<bool>(false);
  return [path = std::move(path), &errors, said](const host::WindowSettings& settings, int pace) {
    try {
      write_settings(path, window_entries(settings, pace));
    } catch (const std::exception& e) {
      if (!*said) errors << "korvath-demo: the window's settings are not kept: " << e.what() << "\n";
      *said = true;
    }
  };
}

}  // namespace demo
