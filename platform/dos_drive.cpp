// The mounted directory behind drive C:, seen through DOS names and reached only through descriptors.
#include "platform/dos_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_errors.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

// Links followed in one lookup, as the host's own limit on nested links: a loop ends here.
constexpr int kLinksFollowed = 8;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A file is opened without following a link, without waiting for a writer (a pipe) and without
// becoming a controlling terminal; fstat then decides whether it is a file at all.
constexpr int kFileFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::vector<std::string_view> split(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = path.find_first_of(separators, start);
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

// The components of an absolute link target below the mounted directory; nothing when it lies elsewhere.
std::optional<std::vector<std::string>> below_root(const fs::path& root, const fs::path& target) {
  auto r = root.begin();
  auto t = target.begin();
  for (; r != root.end(); ++r, ++t) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (t == target.end() || *r != *t) return std::nullopt;
  }
  std::vector<std::string> rest;
  for (; t != target.end(); ++t) rest.push_back(t->string());
  return rest;
}

}  // namespace

DosTime dos_time_of(time_t host_time) {
  tm local{};
  localtime_r(&host_time, &local);
  const int year = local.tm_year + 1900;
  if (year < 1980) return {0, (1 << 5) | 1};
  if (year > 2107) return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  return {static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)),
          static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday)};
}

DosDrive::DosDrive(fs::path root) {
  std::error_code error;
  root_ = fs::weakly_canonical(fs::absolute(root, error), error);
  if (error) root_ = root;
  // Without the directory every walk fails, and the services answer path not found.
  root_fd_ = HostFd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::optional<HostDirectory> DosDrive::enter(const HostDirectory& from, const std::string& host_name,
                                             int& links_left) const {
  int fd = ::openat(from.fd, host_name.c_str(), kDirectoryFlags);
  if (fd >= 0) {
    HostDirectory inside{fd, HostFd(fd), from.real};
    inside.real.push_back(host_name);
    return inside;
  }
  if (errno != ELOOP && errno != ENOTDIR) return std::nullopt;
  const auto target = resolve_link(from, host_name, links_left);
  if (!target || !S_ISDIR(target->info.st_mode)) return std::nullopt;
  fd = ::openat(target->parent_fd(from), target->name.c_str(), kDirectoryFlags);
  if (fd < 0) return std::nullopt;
  HostDirectory inside{fd, HostFd(fd), target->elsewhere ? target->elsewhere->real : from.real};
  inside.real.push_back(target->name);
  return inside;
}

std::optional<DosDrive::Resolved> DosDrive::resolve(const HostDirectory& from, const std::string& host_name,
                                                    int& links_left) const {
  Resolved resolved{std::nullopt, host_name, {}};
  if (::fstatat(from.fd, host_name.c_str(), &resolved.info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (!S_ISLNK(resolved.info.st_mode)) return resolved;
  return resolve_link(from, host_name, links_left);
}

// A link's target is walked like any other path, from the root or from the link's own directory, one
// component at a time; ".." above the root, or an absolute target elsewhere, leaves the drive and is
// not followed.
std::optional<DosDrive::Resolved> DosDrive::resolve_link(const HostDirectory& from, const std::string& host_name,
                                                         int& links_left) const {
  if (links_left-- <= 0) return std::nullopt;
  char buffer[PATH_MAX];
  const ssize_t length = ::readlinkat(from.fd, host_name.c_str(), buffer, sizeof buffer);
  if (length <= 0 || length == static_cast<ssize_t>(sizeof buffer)) return std::nullopt;
  const std::string_view target(buffer, static_cast<size_t>(length));
  std::vector<std::string> components;
  std::vector<std::string> real;
  if (target.front() == '/') {
    auto below = below_root(root_, fs::path(target).lexically_normal());
    if (!below) return std::nullopt;
    components = std::move(*below);
  } else {
    real = from.real;
    for (std::string_view part : split(target, "/")) components.emplace_back(part);
  }
  // The real directory chain of what the target names, its last component apart.
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    const std::string& part = components[i];
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (real.empty()) return std::nullopt;
      real.pop_back();
    } else {
      real.push_back(part);
    }
  }
  std::string last = components.empty() ? std::string() : components.back();
  if (last.empty() || last == "." || last == "..") {
    if (last == "..") {
      if (real.empty()) return std::nullopt;
      real.pop_back();
    }
    if (real.empty()) return std::nullopt;  // a link to the root itself is not followed
    last = real.back();
    real.pop_back();
  }
  auto parent = walk_real(std::move(real), links_left);
  if (!parent) return std::nullopt;
  auto resolved = resolve(*parent, last, links_left);
  if (resolved && !resolved->elsewhere) resolved->elsewhere = std::move(*parent);
  return resolved;
}

std::optional<HostDirectory> DosDrive::walk_real(std::vector<std::string> real, int& links_left) const {
  if (root_fd_.get() < 0) return std::nullopt;
  std::optional<HostDirectory> at = root_directory();
  for (const std::string& name : real) {
    at = enter(*at, name, links_left);
    if (!at) return std::nullopt;
  }
  return at;
}

std::optional<HostDirectory> DosDrive::open_directory(const DosDirectory& directory) const {
  if (root_fd_.get() < 0) return std::nullopt;
  std::optional<HostDirectory> at = root_directory();
  for (const DosDirectory::Level& level : directory.levels) {
    const auto name = parse_dos_component(level.name, Wildcards::kRefused);
    if (!name) return std::nullopt;
    // The host name it had when it was walked, unless that is gone or now carries another DOS name.
    const auto entry = dos_name_of_host(level.host_name) == name ? describe(*at, level.host_name) : std::nullopt;
    const auto found = entry && entry->is_directory() ? entry : find(*at, *name);
    if (!found || !found->is_directory()) return std::nullopt;
    int links_left = kLinksFollowed;
    at = enter(*at, found->host_name, links_left);
    if (!at) return std::nullopt;
  }
  return at;
}

// A link counts as what it points to, but only when that lies inside the drive; other links, and
// anything that is neither a file nor a directory (a pipe would block its opener), are not there.
std::optional<DirEntry> DosDrive::describe(const HostDirectory& directory, const std::string& host_name) const {
  const auto name = dos_name_of_host(host_name);
  if (!name) return std::nullopt;
  int links_left = kLinksFollowed;
  const auto resolved = resolve(directory, host_name, links_left);
  if (!resolved) return std::nullopt;
  const struct stat& info = resolved->info;
  DirEntry entry{*name, host_name};
  if (S_ISDIR(info.st_mode)) {
    entry.attribute = dos_attribute::kDirectory;
  } else if (S_ISREG(info.st_mode)) {
    entry.attribute = dos_attribute::kArchive;  // the host keeps no archive bit: every file counts as changed
    entry.size = visible_size(info);
  } else {
    return std::nullopt;
  }
  if ((info.st_mode & S_IWUSR) == 0) entry.attribute |= dos_attribute::kReadOnly;
  entry.modified = info.st_mtime;
  return entry;
}

std::vector<std::string> DosDrive::host_names(const HostDirectory& directory) const {
  std::vector<std::string> names;
  const int fd = ::openat(directory.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(listing)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<DirEntry> DosDrive::list(const HostDirectory& directory) const {
  std::vector<DirEntry> entries;
  for (const std::string& host_name : host_names(directory)) {
    if (auto entry = describe(directory, host_name)) entries.push_back(std::move(*entry));
  }
  // Host names that differ only in case share a DOS name; the first in host order is the one DOS sees.
  std::stable_sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  entries.erase(std::unique(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name == b.name; }),
                entries.end());
  return entries;
}

std::optional<std::vector<DirEntry>> DosDrive::search_entries(const DosDirectory& directory) const {
  const auto host = open_directory(directory);
  if (!host) return std::nullopt;
  std::vector<DirEntry> entries;
  struct stat info {};
  if (!directory.levels.empty() && ::fstat(host->fd, &info) == 0) {
    for (const char* dots : {".", ".."}) {
      DirEntry entry{{}, dots, dos_attribute::kDirectory, info.st_mtime, 0};
      entry.name.fill(' ');
      std::copy_n(dots, std::char_traits<char>::length(dots), entry.name.begin());
      entries.push_back(std::move(entry));
    }
  }
  std::vector<DirEntry> listed = list(*host);
  entries.insert(entries.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
  return entries;
}

// The upper-case spelling sorts before every other spelling of the same DOS name, so when it is there
// it is the entry a listing would keep.
std::optional<DirEntry> DosDrive::find(const HostDirectory& directory, const NameTemplate& name) const {
  const std::string exact = template_text(name);
  if (auto entry = describe(directory, exact)) return entry;
  for (const std::string& host_name : host_names(directory)) {
    if (host_name == exact || dos_name_of_host(host_name) != name) continue;
    if (auto entry = describe(directory, host_name)) return entry;
  }
  return std::nullopt;
}

OpenedFile DosDrive::open_host_name(const HostDirectory& directory, const std::string& host_name, int flags,
                                    struct stat& info) const {
  flags = (flags & ~O_CREAT) | kFileFlags;
  int fd = ::openat(directory.fd, host_name.c_str(), flags);
  if (fd < 0 && errno == ELOOP) {
    int links_left = kLinksFollowed;
    const auto target = resolve_link(directory, host_name, links_left);
    if (!target) return {HostFd(), ENOENT};
    fd = ::openat(target->parent_fd(directory), target->name.c_str(), flags);
  }
  // A link out of the drive, or a device or pipe that will not open as a file: nothing DOS can see.
  if (fd < 0) return {HostFd(), (errno == ELOOP || errno == ENXIO || errno == ENODEV) ? ENOENT : errno};
  HostFd opened(fd);
  if (::fstat(fd, &info) != 0) return {HostFd(), errno};
  if (S_ISDIR(info.st_mode)) return {HostFd(), EISDIR};
  if (!S_ISREG(info.st_mode)) return {HostFd(), ENOENT};
  // O_NONBLOCK stays: it changes nothing for a regular file's reads and writes.
  return {std::move(opened), 0};
}

OpenedFile DosDrive::open_file(const HostDirectory& directory, const DirEntry& entry, int flags,
                               struct stat& info) const {
  return open_host_name(directory, entry.host_name, flags, info);
}

// A directory counts before the scan: a listing keeps the exact spelling whatever its kind, so what
// stands under it decides, and only an entry DOS cannot see there (a pipe, a link out) sends the open
// on to the other spellings.
OpenedFile DosDrive::open_named(const HostDirectory& directory, const NameTemplate& name, int flags,
                                struct stat& info) const {
  const std::string exact = template_text(name);
  OpenedFile opened = open_host_name(directory, exact, flags, info);
  if (opened.error != ENOENT) return opened;
  if (const auto entry = find(directory, name)) {
    if (entry->is_directory()) return {HostFd(), EISDIR};
    return open_file(directory, *entry, flags, info);
  }
  return {HostFd(), ENOENT};
}

OpenedFile DosDrive::create_file(const HostDirectory& directory, const NameTemplate& name) const {
  const std::string host_name = template_text(name);
  const int fd = ::openat(directory.fd, host_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return {HostFd(), errno};
  return {HostFd(fd), 0};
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
  const auto host = open_directory(directory);
  if (!host) return false;
  const auto entry = find(*host, *name);
  if (!entry || !entry->is_directory()) return false;
  directory.levels.push_back({template_text(entry->name), entry->host_name});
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
  const auto parts = split(start->rest, "\\/");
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
  // "SUB\" changes into SUB, as DOS takes it.
  std::string_view rest = start->rest;
  if (is_separator(rest.back())) rest.remove_suffix(1);
  for (std::string_view part : split(rest, "\\/")) {
    if (!step(directory, part)) return std::nullopt;
  }
  // The directory must be there to change into, even when the walk ended on "." or "..".
  if (!open_directory(directory)) return std::nullopt;
  return directory;
}

}  // namespace pc
