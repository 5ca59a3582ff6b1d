// The DOS file services: any sequence of create, open, close, read, write, seek, find first and next,
// change and get directory and set the transfer area, with any names, patterns, modes, attributes and
// handles. Outside the mounted directory lie a canary file and a folder, and the mount holds links
// that point at them; inotify watches every outside directory, and nothing there may be opened,
// listed, created or changed.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/inotify.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <map>

#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCanaryText = "the canary: nothing may touch this file";

// work/ holds outside/, which holds the canary, a folder, and mount/, which is drive C:.
class Layout {
 public:
  Layout() : work_(fuzzing::work_directory()), outside_(work_ / "outside"), mount_(outside_ / "mount") {
    fs::create_directories(mount_);
    fs::create_directories(outside_ / "FOLDER");
    fuzzing::write_host_file(outside_ / "CANARY.TXT", as_bytes(kCanaryText));
    fuzzing::write_host_file(outside_ / "FOLDER" / "INNER.TXT", as_bytes(kCanaryText));
    canary_time_ = fs::last_write_time(outside_ / "CANARY.TXT");
    // Opened before the watches start, so that checking it raises no event of its own.
    canary_ = ::open((outside_ / "CANARY.TXT").c_str(), O_RDONLY | O_CLOEXEC);
    if (canary_ < 0) std::abort();
    watcher_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher_ < 0) std::abort();
    // The work directory may see only its one child opened; the others see nothing at all.
    watch(work_, "outside");
    watch(outside_, "mount");
    watch(outside_ / "FOLDER", "");
  }

  const fs::path& mount() const { return mount_; }

  // A drive of a few files, a folder tree and the links that lead out.
  void reset_mount() {
    for (const auto& entry : fs::directory_iterator(mount_)) fs::remove_all(entry.path());
    fs::create_directories(mount_ / "SUB" / "DEEP");
    fuzzing::write_host_file(mount_ / "A.TXT", as_bytes("alpha"));
    fuzzing::write_host_file(mount_ / "SUB" / "B.DAT", as_bytes("beta beta"));
    fuzzing::write_host_file(mount_ / "SUB" / "DEEP" / "C", as_bytes(""));
    fs::create_directory_symlink("..", mount_ / "UP");
    fs::create_directory_symlink("../FOLDER", mount_ / "OUTDIR");
    fs::create_symlink("../CANARY.TXT", mount_ / "CANLINK.TXT");
    fs::create_symlink(outside_ / "CANARY.TXT", mount_ / "SUB" / "ABS.TXT");
    drain(false);
  }

  // Fails on any event outside the mount since the last call; with `check` false, only forgets them.
  void drain(bool check) {
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
      const ssize_t got = read(watcher_, buffer.data(), buffer.size());
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (!check || (event->mask & IN_IGNORED)) continue;
        const std::string name = event->len ? std::string(event->name) : std::string();
        const auto allowed = allowed_child_.find(event->wd);
        if (name.empty() || allowed == allowed_child_.end() || name != allowed->second) {
          std::fprintf(stderr, "event %#x on watch %d name '%s'\n", event->mask, event->wd, name.c_str());
          fuzzing::fail("something outside the mounted directory was touched");
        }
      }
    }
    if (!check) return;
    std::array<char, 128> text{};
    const ssize_t length = pread(canary_, text.data(), text.size(), 0);
    fuzzing::check(std::string_view(text.data(), static_cast<size_t>(std::max<ssize_t>(length, 0))) == kCanaryText,
                   "the canary file changed");
    fuzzing::check(fs::last_write_time(outside_ / "CANARY.TXT") == canary_time_, "the canary file was written");
  }

 private:
  static std::span<const uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
  void watch(const fs::path& dir, std::string allowed_child) {
    const int wd = inotify_add_watch(watcher_, dir.c_str(), IN_ALL_EVENTS | IN_EXCL_UNLINK);
    if (wd < 0) std::abort();
    allowed_child_.emplace(wd, std::move(allowed_child));
  }

  fs::path work_, outside_, mount_;
  fs::file_time_type canary_time_;
  int watcher_ = -1;
  int canary_ = -1;
  std::map<int, std::string> allowed_child_;
};

Layout& layout() {
  static Layout instance;
  return instance;
}

class Session {
 public:
  Session(lib::Program& prog, FuzzedDataProvider& input)
      : prog_(prog), input_(input), buffer_(*prog.machine.far_heap().allocate_zeroed(0x10000)) {}

  void step() {
    pc::Registers regs;
    switch (input_.ConsumeIntegralInRange<int>(0, 10)) {
      case 0: named(regs, 0x3C, [&] { regs.cx = input_.ConsumeIntegral<uint16_t>(); }); break;
      case 1: named(regs, 0x3D, [&] { regs.set_al(input_.ConsumeIntegral<uint8_t>()); }); break;
      case 2: handle_call(regs, 0x3E); break;
      case 3: transfer(regs, 0x3F); break;
      case 4: transfer(regs, 0x40); break;
      case 5:
        regs.set_al(input_.ConsumeIntegralInRange<uint8_t>(0, 3));
        regs.cx = input_.ConsumeIntegral<uint16_t>();
        regs.dx = input_.ConsumeIntegral<uint16_t>();
        handle_call(regs, 0x42);
        break;
      case 6: named(regs, 0x4E, [&] { regs.cx = input_.ConsumeIntegral<uint16_t>(); }); break;
      case 7: call(regs, 0x4F); break;
      case 8: named(regs, 0x3B, [] {}); break;
      case 9:
        regs.set_dl(input_.ConsumeIntegralInRange<uint8_t>(0, 4));
        regs.ds = buffer_.segment;
        regs.si = input_.ConsumeIntegral<uint16_t>();
        call(regs, 0x47);
        break;
      default:
        regs.ds = buffer_.segment;
        regs.dx = input_.ConsumeIntegral<uint16_t>();
        call(regs, 0x1A);
        break;
    }
  }

 private:
  void call(pc::Registers& regs, uint8_t service) {
    regs.set_ah(service);
    prog_.machine.int21(regs);
  }
  // A name of any bytes, ended by its zero byte as DOS reads it.
  template <typename Extra>
  void named(pc::Registers& regs, uint8_t service, Extra extra) {
    const std::string name = input_.ConsumeRandomLengthString(160);
    const pc::FarBuffer text = prog_.machine.data().make_name(name);
    regs.ds = text.segment;
    regs.dx = prog_.machine.memory().read16(text.advanced(2));
    extra();
    call(regs, service);
  }
  // Any handle number, standard ones included; writes stay off the console so the fuzzer's output
  // stays readable.
  void handle_call(pc::Registers& regs, uint8_t service) {
    regs.bx = input_.ConsumeIntegralInRange<uint16_t>(0, 24);
    call(regs, service);
  }
  void transfer(pc::Registers& regs, uint8_t service) {
    regs.cx = input_.ConsumeIntegralInRange<uint16_t>(0, 600);
    regs.ds = buffer_.segment;
    regs.dx = input_.ConsumeIntegral<uint16_t>();
    regs.bx = input_.ConsumeIntegralInRange<uint16_t>(service == 0x40 ? 5 : 0, 24);
    call(regs, service);
  }

  lib::Program& prog_;
  FuzzedDataProvider& input_;
  pc::FarBuffer buffer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Layout& places = layout();
  places.reset_mount();
  FuzzedDataProvider input(data, size);
  {
    lib::Program prog({.drive_c = places.mount()});
    Session session(prog, input);
    for (int step = 0; step < 24 && input.remaining_bytes() > 0; ++step) session.step();
  }
  places.drain(true);
  return 0;
}
