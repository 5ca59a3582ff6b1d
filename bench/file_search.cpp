// A whole DOS search of a large folder, FileFindFirst and then FileFindNext up to "no more files",
// against the host listing that folder once: its names read and each entry described.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "bench/benchmarks.h"
#include "runtime/program.h"
#include "platform/dos_errors.h"
#include "services/file.h"

namespace bench {

namespace {

constexpr int kEntries = 10000;

void make_entries(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < kEntries; ++i) {
    const int fd = ::open((folder / ("F" + std::to_string(i) + ".DAT")).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot make the search's folder in " + folder.string());
    ::close(fd);
  }
}

// The floor: each name read and each entry's kind, size and time asked for, once.
int host_listing(const std::filesystem::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) throw std::runtime_error("cannot list " + folder.string());
  int described = 0;
  struct stat info {};
  while (const dirent* e = ::readdir(listing)) {
    if (::fstatat(::dirfd(listing), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) ++described;
  }
  ::closedir(listing);
  keep(&info);
  return described;
}

int dos_search(pc::FarBuffer pattern) {
  int found = 0;
  for (lib::DosResult r = lib::FileFindFirst(pattern, 0); r == 0; r = lib::FileFindNext()) ++found;
  return found;
}

}  // namespace

void file_search(Report& report, const Paths& paths) {
  const std::filesystem::path folder = paths.scratch / "search";
  make_entries(folder);
  lib::Program prog(pc::MachineConfig{.drive_c = folder});
  const pc::FarBuffer pattern = prog.machine.data().make_name("*.*");
  if (dos_search(pattern) != kEntries) throw std::runtime_error("the search did not find every entry");
  const Timing t = time_pair([&] { dos_search(pattern); }, [&] { host_listing(folder); });
  Result result{.name = "FileFindNext over 10,000 entries",
                .figure = per_second(t.subject, "searches"),
                .subject_seconds = t.subject,
                .floor_seconds = t.floor,
                .most = 3};
  if (t.subject >= 0.1) result.goals_missed.push_back("a whole search in under 0.1 s");
  report.add(std::move(result));
}

}  // namespace bench
