// Looking for the demo's data files in the mounted directory.
#include "korvath-demo/data_check.h"

#include <cctype>

#include "demo/move_table.h"

namespace demo {

namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string shown_path(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path relative = std::filesystem::relative(path, std::filesystem::current_path(), error);
  if (error || relative.empty() || *relative.begin() == "..") return path.string();
  return relative.string();
}

}  // namespace

std::optional<std::string> missing_data_warning(const std::filesystem::path& dir,
                                                const std::filesystem::path& sample_data) {
  const std::filesystem::path where = dir.empty() ? std::filesystem::current_path() : dir;
  bool palette = false, frames = false;
  std::error_code error;
  for (auto entry = std::filesystem::directory_iterator(where, error); !error && entry != std::filesystem::end(entry);
       entry.increment(error)) {
    palette = palette || upper(entry->path().filename().string()) == demo::kPaletteFile;
    frames = frames || upper(entry->path().extension().string()) == ".MCS";
  }
  if (palette && frames) return std::nullopt;
  const std::string palette_name(demo::kPaletteFile);
  const std::string what = !palette && !frames ? palette_name + " or frame files" : !palette ? palette_name : "frame files";
  return "no " + what + " in " + shown_path(where) +
         ": the demo will show a blank screen; the sample data is in " + shown_path(sample_data);
}

}  // namespace demo
