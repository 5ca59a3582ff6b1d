// Looking over the demo's data files in the mounted directory before the PC starts.
#include "korvath-demo/data_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>

#include "demo/move_table.h"
#include "helpers/frame_file.h"
#include "helpers/helpers.h"
#include "support/input_file.h"
#include "support/system_reason.h"

namespace demo {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string shown_path(const fs::path& path) {
  std::error_code error;
  const fs::path relative = fs::relative(path, fs::current_path(), error);
  if (error || relative.empty() || *relative.begin() == "..") return path.string();
  return relative.string();
}

std::string sample_data_hint(const std::optional<fs::path>& sample_data) {
  if (sample_data) return "the sample data is in " + shown_path(*sample_data);
  return "make-sample-data DIR writes the sample data set into DIR";
}

// The file's fault as a sentence, or nothing when the demo can read it as it should. `folder` is the
// open folder that holds it, where its name is looked up (none: the whole path is walked); `listed_regular`:
// its listing called it a regular file (no link), which need not be looked at again before it is opened.
std::optional<std::string> file_fault(int folder, const fs::path& file, bool palette, bool listed_regular) {
  std::vector<uint8_t> bytes;
  try {
    bytes = folder >= 0 ? support::read_input_file_in(folder, file.filename().string(), file, {}, listed_regular)
                        : support::read_input_file(file);
  } catch (const support::InputError& e) {
    return e.what();
  }
  if (palette) {
    if (const std::optional<std::string> fault = lib::palette_file_fault(bytes)) {
      return shown_path(file) + " is not a palette file: " + *fault;
    }
    return std::nullopt;
  }
  try {
    lib::decode_sprite_file(bytes);
  } catch (const lib::FrameFileError& e) {
    return shown_path(file) + " is not a valid frame file: " + e.what();
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> data_warnings(const fs::path& dir, const std::optional<fs::path>& sample_data) {
  const fs::path where = dir.empty() ? fs::current_path() : dir;
  std::vector<std::string> warnings;
  bool palette = false, frames = false;
  // Open once: each file's name is then looked up in the folder, not walked from the root.
  const int folder = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::error_code error;
  auto entry = fs::directory_iterator(where, error);
  for (; !error && entry != fs::end(entry); entry.increment(error)) {
    const bool is_palette = upper(entry->path().filename().string()) == demo::kPaletteFile;
    const bool is_frame = upper(entry->path().extension().string()) == ".MCS";
    palette = palette || is_palette;
    frames = frames || is_frame;
    if (is_palette || is_frame) {
      // The kind the listing gave, where it gave one that is no link (no further look at the name).
      std::error_code unknown;
      const bool listed_regular = entry->is_regular_file(unknown) && !entry->is_symlink(unknown) && !unknown;
      if (const std::optional<std::string> fault = file_fault(folder, entry->path(), is_palette, listed_regular)) {
        warnings.push_back(*fault);
      }
    }
  }
  if (folder >= 0) ::close(folder);
  if (error) {
    return {"cannot list " + shown_path(where) + ": " + support::system_reason(error) +
            "; the demo will show a blank screen"};
  }
  if (palette && frames) return warnings;
  const std::string palette_name(demo::kPaletteFile);
  const std::string what = !palette && !frames ? palette_name + " or frame files" : !palette ? palette_name : "frame files";
  warnings.insert(warnings.begin(), "no " + what + " in " + shown_path(where) +
                                        ": the demo will show a blank screen; " + sample_data_hint(sample_data));
  return warnings;
}

std::optional<fs::path> sample_data_location(const fs::path& built) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path installed = program.parent_path().parent_path() / "share" / "korvath" / "data";
    if (fs::is_directory(installed, error)) return installed;
  }
  if (fs::is_directory(built, error)) return built;
  return std::nullopt;
}

}  // namespace demo
