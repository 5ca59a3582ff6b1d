// The mounted directory behind drive C:, seen through DOS names.
#include "platform/dos_drive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/dos_errors.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

// DOS keeps the time as hours << 11 | minutes << 5 | seconds / 2 and the date as
// (year - 1980) << 9 | month << 5 | day; a host time outside 1980 to 2107 is pinned to the nearer end.
void dos_time_and_date(time_t host_time, uint16_t& time, uint16_t& date) {
  tm local{};
  localtime_r(&host_time, &local);
  const int year = local.tm_year + 1900;
  if (year < 1980) {
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  if (year > 2107) {
    time = (23 << 11) | (59 << 5) | 29;
    date = (127 << 9) | (12 << 5) | 31;
    return;
  }
  time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

std::vector<std::string_view> split_components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = path.find_first_of("\\/", start);
    parts.push_back(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// What is left of a DOS path once its drive and a leading separator are taken off; nothing when it
// names another drive.
struct PathStart {
  std::string_view rest;
  bool from_root = false;
};
std::optional<PathStart> strip_drive(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] != 'C' && path[0] != 'c') return std::nullopt;
    path.remove_prefix(2);
  }
  PathStart start{path, false};
  if (!path.empty() && is_separator(path[0])) {
    start.rest.remove_prefix(1);
    start.from_root = true;
  }
  return start;
}

}  // namespace

DosDrive::DosDrive(fs::path root) {
  std::error_code error;
  root_ = fs::weakly_canonical(fs::absolute(root, error), error);
  if (error) root_ = root;
}

const fs::path& DosDrive::host_of(const DosDirectory& directory) const {
  return directory.levels.empty() ? root_ : directory.levels.back().host;
}

bool DosDrive::inside(const fs::path& host_path) const {
  const fs::path relative = host_path.lexically_relative(root_);
  return !relative.empty() && *relative.begin() != "..";
}

// A symbolic link counts as what it points to, but only when that lies inside the drive; other links,
// and anything that is neither a file nor a directory (a pipe would block its opener), are not there.
std::optional<DirEntry> DosDrive::describe(const fs::path& dir, const std::string& host_name) const {
  const auto name = dos_name_of_host(host_name);
  if (!name) return std::nullopt;
  fs::path host = dir / host_name;
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(host, error))) {
    host = fs::canonical(host, error);
    if (error || !inside(host)) return std::nullopt;
  }
  struct stat info {};
  if (::stat(host.c_str(), &info) != 0) return std::nullopt;
  DirEntry entry{*name, host};
  if (S_ISDIR(info.st_mode)) {
    entry.attribute = dos_attribute::kDirectory;
  } else if (S_ISREG(info.st_mode)) {
    entry.attribute = dos_attribute::kArchive;  // the host keeps no archive bit: every file counts as changed
    entry.size = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(info.st_size), UINT32_MAX));
  } else {
    return std::nullopt;
  }
  if ((info.st_mode & S_IWUSR) == 0) entry.attribute |= dos_attribute::kReadOnly;
  dos_time_and_date(info.st_mtime, entry.time, entry.date);
  return entry;
}

std::vector<DirEntry> DosDrive::list(const fs::path& host_directory) const {
  std::vector<std::string> host_names;
  std::error_code error;
  for (fs::directory_iterator it(host_directory, error), end; !error && it != end; it.increment(error)) {
    host_names.push_back(it->path().filename().string());
  }
  std::sort(host_names.begin(), host_names.end());
  std::vector<DirEntry> entries;
  for (const std::string& host_name : host_names) {
    if (auto entry = describe(host_directory, host_name)) entries.push_back(std::move(*entry));
  }
  // Host names that differ only in case share a DOS name; the first in host order is the one DOS sees.
  std::stable_sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  entries.erase(std::unique(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name == b.name; }),
                entries.end());
  return entries;
}

std::optional<DirEntry> DosDrive::find(const fs::path& host_directory, const NameTemplate& name) const {
  for (DirEntry& entry : list(host_directory)) {
    if (entry.name == name) return std::move(entry);
  }
  return std::nullopt;
}

bool DosDrive::step(DosDirectory& directory, std::string_view component) const {
  if (component == ".") return true;
  if (component == "..") {
    if (directory.levels.empty()) return false;  // the root has no parent on this drive
    directory.levels.pop_back();
    return true;
  }
  const auto name = parse_dos_component(component, Wildcards::kRefused);
  if (!name) return false;
  const auto entry = find(host_of(directory), *name);
  if (!entry || !entry->is_directory()) return false;
  directory.levels.push_back({template_text(entry->name), entry->host});
  return true;
}

PathTarget DosDrive::locate(std::string_view dos_path, const DosDirectory& current) const {
  PathTarget target;
  const auto start = strip_drive(dos_path);
  if (!start || start->rest.empty()) {
    target.error = dos_error::kPathNotFound;
    return target;
  }
  target.directory = start->from_root ? DosDirectory{} : current;
  const auto parts = split_components(start->rest);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!step(target.directory, parts[i])) {
      target.error = dos_error::kPathNotFound;
      return target;
    }
  }
  target.last = std::string(parts.back());
  if (target.last.empty()) target.error = dos_error::kPathNotFound;
  return target;
}

std::optional<DosDirectory> DosDrive::walk_to_directory(std::string_view dos_path, const DosDirectory& current) const {
  const auto start = strip_drive(dos_path);
  if (!start) return std::nullopt;
  DosDirectory directory = start->from_root ? DosDirectory{} : current;
  if (start->rest.empty()) return start->from_root ? std::optional(directory) : std::nullopt;
  for (std::string_view part : split_components(start->rest)) {
    if (!step(directory, part)) return std::nullopt;
  }
  return directory;
}

}  // namespace pc
