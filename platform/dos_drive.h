// Drive C: as DOS sees the host directory mounted there: its directories, their entries under 8.3
// names, and the walk from a DOS path to what it names. The drive holds a descriptor on the mounted
// directory and reaches everything from it one component at a time, never through a host path string,
// so that no rename or link made while a program runs can lead a walk outside.
#pragma once
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/dos_names.h"

namespace pc {

namespace dos_attribute {
inline constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolumeLabel = 0x08,
                         kDirectory = 0x10, kArchive = 0x20;
}

struct DirEntry {
  NameTemplate name;
  std::string host_name;  // its name in its host directory (a link inside the drive keeps its own name)
  uint8_t attribute = 0;
  time_t modified = 0;
  uint32_t size = 0;
  bool is_directory() const { return (attribute & dos_attribute::kDirectory) != 0; }
};

// A directory of the drive by the DOS names that lead to it from the root, each with the host name it
// stood for when it was walked. It is walked again from the root each time it is used, so ".." climbs
// back the way the walk came even through a link, and a directory swapped for something else since
// is seen as it is now.
struct DosDirectory {
  struct Level {
    std::string name;
    std::string host_name;
    friend bool operator==(const Level&, const Level&) = default;
  };
  std::vector<Level> levels;
  friend bool operator==(const DosDirectory&, const DosDirectory&) = default;
};

// A DOS path taken apart: the directory it names (walked and checked) and its last component, not yet
// looked up. error is 0 on success, else the DOS error code.
struct PathTarget {
  DosDirectory directory;
  std::string last;
  uint16_t error = 0;
};

// An open host directory inside the drive, with the real names (no links) that lead to it from the root.
// fd is its own descriptor (held in owned) or, for the root, the drive's.
struct HostDirectory {
  int fd = -1;
  HostFd owned;
  std::vector<std::string> real;
};

// A file opened on the drive, or the host errno that refused it.
struct OpenedFile {
  HostFd fd;
  int error = 0;
};

// DOS keeps the time as hours << 11 | minutes << 5 | seconds / 2 and the date as
// (year - 1980) << 9 | month << 5 | day, in local time; a time outside 1980 to 2107 is pinned to the nearer end.
struct DosTime {
  uint16_t time = 0, date = 0;
};
DosTime dos_time_of(time_t host_time);

// The size DOS sees of a host file: its own, or the most a file pointer reaches.
inline uint32_t visible_size(const struct stat& info) {
  return static_cast<uint32_t>(
      std::min<uint64_t>(static_cast<uint64_t>(info.st_size), HandleTable::kLargestVisibleFile));
}

class DosDrive {
 public:
  static constexpr uint8_t kDriveNumber = 3;  // C:, counting A: as 1

  explicit DosDrive(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // The host directory a DOS directory stands for, walked from the root; nothing when it is not there now.
  std::optional<HostDirectory> open_directory(const DosDirectory& directory) const;

  // The entries of a directory that DOS can see, in order of their DOS names, one for each.
  std::vector<DirEntry> list(const HostDirectory& directory) const;
  // What a search of a DOS directory goes through: in every directory but the root "." and ".." first,
  // as DOS keeps them (dated as the directory itself), then the entries of list. Nothing when the
  // directory is not there now.
  std::optional<std::vector<DirEntry>> search_entries(const DosDirectory& directory) const;
  // The entry that carries a DOS name: the exact spelling first, then a case-blind match over the raw
  // entries, describing only those that match.
  std::optional<DirEntry> find(const HostDirectory& directory, const NameTemplate& name) const;

  // Opens a file entry that find gave (flags as for open(2), O_CREAT excluded): only a regular file
  // inside the drive opens, with what fstat says of it in info.
  OpenedFile open_file(const HostDirectory& directory, const DirEntry& entry, int flags, struct stat& info) const;
  // Opens the file that carries a DOS name, as find would pick it, with one open of the exact spelling
  // when the host has it; ENOENT when no file carries the name, EISDIR for a directory.
  OpenedFile open_named(const HostDirectory& directory, const NameTemplate& name, int flags, struct stat& info) const;
  // Creates a new file under the DOS name; an entry of that name of any kind, even one DOS cannot see,
  // refuses it.
  OpenedFile create_file(const HostDirectory& directory, const NameTemplate& name) const;

  // Splits a DOS path (drive letter, '\' or '/', "." and "..") into its directory and last component,
  // from the current directory or the root; every way out of the drive fails with path not found.
  PathTarget locate(std::string_view dos_path, const DosDirectory& current) const;
  // Walks a whole DOS path to a directory.
  std::optional<DosDirectory> walk_to_directory(std::string_view dos_path, const DosDirectory& current) const;

 private:
  // What a name in a directory finally stands for once links inside the drive are followed: the
  // directory that holds it and its name there, which is no link.
  struct Resolved {
    std::optional<HostDirectory> elsewhere;  // the directory that holds it, when not the one asked about
    std::string name;
    struct stat info {};
    int parent_fd(const HostDirectory& asked) const { return elsewhere ? elsewhere->fd : asked.fd; }
  };
  HostDirectory root_directory() const { return {root_fd_.get(), HostFd(), {}}; }
  std::optional<HostDirectory> enter(const HostDirectory& from, const std::string& host_name, int& links_left) const;
  std::optional<Resolved> resolve(const HostDirectory& from, const std::string& host_name, int& links_left) const;
  std::optional<Resolved> resolve_link(const HostDirectory& from, const std::string& host_name, int& links_left) const;
  std::optional<HostDirectory> walk_real(std::vector<std::string> real, int& links_left) const;
  std::optional<DirEntry> describe(const HostDirectory& directory, const std::string& host_name) const;
  OpenedFile open_host_name(const HostDirectory& directory, const std::string& host_name, int flags,
                            struct stat& info) const;
  std::vector<std::string> host_names(const HostDirectory& directory) const;
  // One step of a walk: ".", "..", or a subdirectory; false when it fails.
  bool step(DosDirectory& directory, std::string_view component) const;

  std::filesystem::path root_;
  HostFd root_fd_;
};

}  // namespace pc
