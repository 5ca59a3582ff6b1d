// Drive C: as DOS sees the host directory mounted there: its directories, their entries under 8.3
// names, and the walk from a DOS path to a host path that never leaves the mounted directory.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"

namespace pc {

namespace dos_attribute {
inline constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolumeLabel = 0x08,
                         kDirectory = 0x10, kArchive = 0x20;
}

struct DirEntry {
  NameTemplate name;
  std::filesystem::path host;  // free of symbolic links, inside the drive
  uint8_t attribute = 0;
  uint16_t time = 0, date = 0;  // DOS packed forms
  uint32_t size = 0;
  bool is_directory() const { return (attribute & dos_attribute::kDirectory) != 0; }
};

// A directory of the drive by the DOS names that lead to it; each level keeps the host path it stands
// for, so that ".." climbs back the way the walk came even through a symbolic link.
struct DosDirectory {
  struct Level {
    std::string name;
    std::filesystem::path host;
  };
  std::vector<Level> levels;
};

// A DOS path taken apart: the directory it names (walked and checked) and its last component, not yet
// looked up. error is 0 on success, else the DOS error code.
struct PathTarget {
  DosDirectory directory;
  std::string last;
  uint16_t error = 0;
};

class DosDrive {
 public:
  static constexpr uint8_t kDriveNumber = 3;  // C:, counting A: as 1

  explicit DosDrive(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& host_of(const DosDirectory& directory) const;

  // The entries of a host directory that DOS can see, in order of their DOS names, one for each.
  std::vector<DirEntry> list(const std::filesystem::path& host_directory) const;
  std::optional<DirEntry> find(const std::filesystem::path& host_directory, const NameTemplate& name) const;

  // Splits a DOS path (drive letter, '\' or '/', "." and "..") into its directory and last component,
  // from the current directory or the root; every way out of the drive fails with path not found.
  PathTarget locate(std::string_view dos_path, const DosDirectory& current) const;
  // Walks a whole DOS path to a directory.
  std::optional<DosDirectory> walk_to_directory(std::string_view dos_path, const DosDirectory& current) const;

  bool inside(const std::filesystem::path& host_path) const;

 private:
  std::optional<DirEntry> describe(const std::filesystem::path& dir, const std::string& host_name) const;
  // One step of a walk: ".", "..", or a subdirectory; false when it fails.
  bool step(DosDirectory& directory, std::string_view component) const;

  std::filesystem::path root_;
};

}  // namespace pc
