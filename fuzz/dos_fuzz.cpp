// The DOS file services: any sequence of create, open, close, read, write, seek, find first and next,
// change and get directory and set the transfer area, with any names, patterns, modes, attributes and
// handles. Outside the mounted directory lie a canary file and a folder, and the mount holds links
// that point at them; inotify watches every outside directory, and nothing there may be opened,
// listed, created or changed. Each open, create, find and change of directory is checked against a
// model of the drive and of the walk from a name to what it names (the oracle, below).
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/inotify.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string_view>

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

// The oracle: a model of drive C: as the layout above leaves it, and of the walk from a DOS name to what
// it names, written from the rules of DOS names and paths. What DOS can see of the layout: A.TXT and SUB
// in the root, B.DAT and DEEP in SUB, C in DEEP; the links that lead out or back to the root are names
// that DOS cannot see, which refuse a create. The model follows the current directory and the files that
// creates add, and predicts each open, create, find, change and get of the directory: its error code, or
// what it finds.
using Name = std::array<char, 11>;  // eight and three characters, upper case, blank-padded
using Path = std::vector<Name>;      // the directories from the root

constexpr uint16_t kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5,
                   kInvalidAccessCode = 12, kInvalidDrive = 15, kNoMoreFiles = 18;
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kLabel = 0x08, kDirectory = 0x10,
                  kArchive = 0x20;

bool allowed_in_name(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F && std::string_view("\"*+,./:;<=>?[\\]|").find(c) == std::string_view::npos;
}

// One part of a name: the first `width` characters upper-cased (a '*' fills the rest of the part with
// '?' and ends it), those beyond cut off, but a character no name may hold refuses the name wherever it is.
bool fill_part(std::string_view text, char* part, size_t width, bool wildcards) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool wild = wildcards && (c == '*' || c == '?');
    if (i < width && wild && c == '*') {
      std::fill(part + i, part + width, '?');
      return true;
    }
    if (!wild && !allowed_in_name(c)) return false;
    if (i < width) part[i] = wild ? '?' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return true;
}

// A component as DOS reads it: trailing blanks ignored, a name part before the first dot, no second dot.
std::optional<Name> name_of(std::string_view text, bool wildcards) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const size_t dot = text.find('.');
  const std::string_view base = text.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (base.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
  Name name;
  name.fill(' ');
  if (!fill_part(base, name.data(), 8, wildcards) || !fill_part(extension, name.data() + 8, 3, wildcards)) {
    return std::nullopt;
  }
  return name;
}

Name name_from(std::string_view text) { return *name_of(text, false); }

std::string text_of(const Name& name) {
  std::string text(name.begin(), name.begin() + 8);
  text.erase(text.find_last_not_of(' ') + 1);
  std::string extension(name.begin() + 8, name.end());
  extension.erase(extension.find_last_not_of(' ') + 1);
  return extension.empty() ? text : text + "." + extension;
}

bool names_a_device(const Name& name) {
  const std::string base = text_of(Name{name[0], name[1], name[2], name[3], name[4], name[5], name[6], name[7],
                                         ' ', ' ', ' '});
  for (const char* device : {"CON", "NUL", "AUX", "COM1", "COM2", "COM3", "COM4", "PRN", "LPT1", "LPT2", "LPT3"}) {
    if (base == device) return true;
  }
  return false;
}

bool matches(const Name& pattern, const Name& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

// Hidden, system and directory entries only when the search asks for them; the label alone finds
// nothing on this drive.
bool admits(uint8_t search, uint8_t attribute) {
  if (search == kLabel) return false;
  return (attribute & (kHidden | kSystem | kDirectory) & ~search) == 0;
}

struct Entry {
  Name name;
  uint8_t attribute;
};

// An outcome as one list, so that the model's and the drive's compare at once: 0 and what was found
// (or what a handle reads as), or the error code.
using Outcome = std::vector<int>;
Outcome failed(uint16_t code) { return {code}; }
Outcome found(const Entry& entry) {
  Outcome o{0, entry.attribute};
  const std::string text = text_of(entry.name);
  o.insert(o.end(), text.begin(), text.end());
  return o;
}

class DriveModel {
 public:
  DriveModel() {
    directories_[{}] = {{name_from("A.TXT"), {false}}};
    directories_[{name_from("SUB")}] = {{name_from("B.DAT"), {false}}};
    directories_[{name_from("SUB"), name_from("DEEP")}] = {{name_from("C"), {false}}};
    unseen_[{}] = {name_from("UP"), name_from("OUTDIR"), name_from("CANLINK.TXT")};
    unseen_[{name_from("SUB")}] = {name_from("ABS.TXT")};
  }

  const Path& current() const { return current_; }

  // A name as DOS reads it from memory: up to its zero byte, which must come within 128 bytes.
  static std::optional<std::string> as_read(const std::string& bytes) {
    std::string text = bytes.substr(0, bytes.find('\0'));
    if (text.size() >= 128) return std::nullopt;
    return text;
  }

  // A path's directory (walked) and its last component, or the error that stops the walk.
  struct Located {
    Path directory;
    std::string last;
    uint16_t error = 0;
  };
  Located locate(const std::string& text) const {
    Located at;
    const auto start = after_drive(text);
    if (!start || start->rest.empty()) return {{}, {}, kPathNotFound};
    at.directory = start->from_root ? Path{} : current_;
    std::vector<std::string> parts = split(start->rest);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      if (!step(at.directory, parts[i])) return {{}, {}, kPathNotFound};
    }
    at.last = parts.back();
    if (at.last.empty()) at.error = kPathNotFound;
    return at;
  }

  Outcome change_directory(const std::string& bytes) {
    const auto text = as_read(bytes);
    if (!text) return failed(kPathNotFound);
    const auto start = after_drive(*text);
    if (!start) return failed(kPathNotFound);
    Path directory = start->from_root ? Path{} : current_;
    std::string rest = start->rest;
    if (rest.empty()) {
      if (!start->from_root) return failed(kPathNotFound);
    } else {
      if (rest.back() == '\\' || rest.back() == '/') rest.pop_back();
      for (const std::string& part : split(rest)) {
        if (!step(directory, part)) return failed(kPathNotFound);
      }
    }
    current_ = directory;
    return {0};
  }

  std::string current_text() const {
    std::string text;
    for (const Name& level : current_) text += (text.empty() ? "" : "\\") + text_of(level);
    return text;
  }

  Outcome open(const std::string& bytes, uint8_t mode) {
    const uint8_t access = mode & 7;
    if (access > 2) return failed(kInvalidAccessCode);
    return with_file_name(bytes, [&](const Path& directory, const Name& name) -> Outcome {
      if (names_a_device(name)) return {0};
      const auto& files = directories_.at(directory);
      if (const auto file = files.find(name); file != files.end()) {
        return file->second.read_only && access != 0 ? failed(kAccessDenied) : Outcome{0};
      }
      if (is_directory(directory, name)) return failed(kAccessDenied);
      return failed(kFileNotFound);
    });
  }

  Outcome create(const std::string& bytes, uint8_t attribute) {
    if (attribute & (kLabel | kDirectory)) return failed(kAccessDenied);
    return with_file_name(bytes, [&](const Path& directory, const Name& name) -> Outcome {
      if (names_a_device(name)) return {0};
      auto& files = directories_.at(directory);
      if (const auto file = files.find(name); file != files.end()) {
        if (file->second.read_only) return failed(kAccessDenied);
        file->second.read_only = (attribute & kReadOnly) != 0;
        return {0};
      }
      if (is_directory(directory, name) || unseen_[directory].count(name)) return failed(kAccessDenied);
      files[name] = {(attribute & kReadOnly) != 0};
      return {0};
    });
  }

  // Every entry a search of the directory goes through, in the order it goes: "." and ".." first
  // but in the root, then the files and directories by name.
  std::vector<Entry> listing(const Path& directory) const {
    std::vector<Entry> entries;
    for (const auto& [name, file] : directories_.at(directory)) {
      entries.push_back({name, static_cast<uint8_t>(kArchive | (file.read_only ? kReadOnly : 0))});
    }
    for (const auto& [path, files] : directories_) {
      if (path.size() == directory.size() + 1 && std::equal(directory.begin(), directory.end(), path.begin())) {
        entries.push_back({path.back(), kDirectory});
      }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    if (!directory.empty()) {
      Name dot, dots;
      dot.fill(' '), dots.fill(' ');
      dot[0] = dots[0] = dots[1] = '.';
      entries.insert(entries.begin(), {{dot, kDirectory}, {dots, kDirectory}});
    }
    return entries;
  }

 private:
  struct File {
    bool read_only = false;
  };
  struct Start {
    std::string rest;
    bool from_root;
  };

  static std::optional<Start> after_drive(std::string text) {
    if (text.size() >= 2 && text[1] == ':') {
      if (text[0] != 'C' && text[0] != 'c') return std::nullopt;
      text.erase(0, 2);
    }
    const bool from_root = !text.empty() && (text[0] == '\\' || text[0] == '/');
    return Start{from_root ? text.substr(1) : text, from_root};
  }

  static std::vector<std::string> split(const std::string& rest) {
    std::vector<std::string> parts{""};
    for (const char c : rest) {
      if (c == '\\' || c == '/') {
        parts.emplace_back();
      } else {
        parts.back() += c;
      }
    }
    return parts;
  }

  bool is_directory(const Path& directory, const Name& name) const {
    Path inside = directory;
    inside.push_back(name);
    return directories_.count(inside) != 0;
  }

  bool step(Path& directory, const std::string& part) const {
    if (part == ".") return true;
    if (part == "..") {
      if (directory.empty()) return false;
      directory.pop_back();
      return true;
    }
    const auto name = name_of(part, false);
    if (!name || !is_directory(directory, *name)) return false;
    directory.push_back(*name);
    return true;
  }

  template <typename Then>
  Outcome with_file_name(const std::string& bytes, Then then) {
    const auto text = as_read(bytes);
    if (!text) return failed(kPathNotFound);
    const Located at = locate(*text);
    if (at.error) return failed(at.error);
    const auto name = name_of(at.last, false);
    if (!name) return failed(kPathNotFound);
    return then(at.directory, *name);
  }

  std::map<Path, std::map<Name, File>> directories_;
  std::map<Path, std::set<Name>> unseen_;
  Path current_;
};

// A search the model follows: the directory's listing as it was when the search began, and where it is.
struct FollowedSearch {
  std::vector<Entry> listing;
  Name pattern;
  uint8_t attribute = 0;
  size_t next = 0;
  std::array<uint8_t, 43> record{};  // what the drive left in the transfer area
};

class Session {
 public:
  Session(lib::Program& prog, FuzzedDataProvider& input)
      : prog_(prog), input_(input), buffer_(*prog.machine.far_heap().allocate_zeroed(0x10000)),
        own_buffer_(*prog.machine.far_heap().allocate_zeroed(64)) {}

  void step() {
    pc::Registers regs;
    switch (input_.ConsumeIntegralInRange<int>(0, 10)) {
      case 0: create(regs); break;
      case 1: open(regs); break;
      case 2: handle_call(regs, 0x3E); break;
      case 3: transfer(regs, 0x3F); break;
      case 4: transfer(regs, 0x40); break;
      case 5:
        regs.set_al(input_.ConsumeIntegralInRange<uint8_t>(0, 3));
        regs.cx = input_.ConsumeIntegral<uint16_t>();
        regs.dx = input_.ConsumeIntegral<uint16_t>();
        handle_call(regs, 0x42);
        break;
      case 6: find_first(regs); break;
      case 7: find_next(regs); break;
      case 8: change_directory(regs); break;
      case 9: get_directory(regs); break;
      default:
        regs.ds = buffer_.segment;
        regs.dx = input_.ConsumeIntegral<uint16_t>();
        call(regs, 0x1A);
        dta_ = {regs.ds, regs.dx};
        search_.reset();
        break;
    }
  }

 private:
  void call(pc::Registers& regs, uint8_t service) {
    regs.set_ah(service);
    prog_.machine.int21(regs);
  }
  static Outcome outcome_of(const pc::Registers& regs) { return regs.carry ? failed(regs.ax) : Outcome{0}; }
  // A name of any bytes, ended by its zero byte as DOS reads it.
  template <typename Extra>
  std::string named(pc::Registers& regs, uint8_t service, Extra extra) {
    const std::string name = input_.ConsumeRandomLengthString(160);
    const pc::FarBuffer text = prog_.machine.data().make_name(name);
    regs.ds = text.segment;
    regs.dx = prog_.machine.memory().read16(text.advanced(2));
    extra();
    call(regs, service);
    return name;
  }
  // A handle the drive could not give (all taken) is no matter of paths: the model does not count them.
  void check_named(const pc::Registers& regs, const Outcome& expected, const char* what) {
    if (regs.carry && regs.ax == kTooManyOpenFiles) return;
    fuzzing::check_agrees(outcome_of(regs), expected, what);
  }

  void create(pc::Registers& regs) {
    uint8_t attribute = 0;
    const std::string name = named(regs, 0x3C, [&] {
      regs.cx = input_.ConsumeIntegral<uint16_t>();
      attribute = regs.cl();
    });
    check_named(regs, model_.create(name, attribute), "create");
  }
  void open(pc::Registers& regs) {
    const uint8_t mode = input_.ConsumeIntegral<uint8_t>();
    const std::string name = named(regs, 0x3D, [&] { regs.set_al(mode); });
    check_named(regs, model_.open(name, mode), "open");
  }
  void change_directory(pc::Registers& regs) {
    const std::string name = named(regs, 0x3B, [] {});
    fuzzing::check_agrees(outcome_of(regs), model_.change_directory(name), "change directory");
    fuzzing::check_agrees(current_directory_text(), model_.current_text(), "the current directory");
  }
  void get_directory(pc::Registers& regs) {
    const uint8_t drive = input_.ConsumeIntegralInRange<uint8_t>(0, 4);
    regs.set_dl(drive);
    regs.ds = buffer_.segment;
    regs.si = input_.ConsumeIntegral<uint16_t>();
    call(regs, 0x47);
    const bool exists = drive == 0 || drive == 3;
    fuzzing::check_agrees(outcome_of(regs), exists ? Outcome{0} : failed(kInvalidDrive), "get current directory");
    if (exists) fuzzing::check_agrees(text_at({regs.ds, regs.si}, 64), model_.current_text(), "the directory given");
  }

  std::string text_at(pc::FarBuffer at, uint16_t most) {
    std::string text;
    for (uint16_t i = 0; i < most; ++i) {
      const auto c = static_cast<char>(prog_.machine.memory().read8(at.advanced(i)));
      if (c == '\0') break;
      text += c;
    }
    return text;
  }
  // Asked of the drive into a buffer of the session's own, which no other call writes.
  std::string current_directory_text() {
    pc::Registers regs;
    regs.set_dl(0);
    regs.ds = own_buffer_.segment;
    regs.si = own_buffer_.offset;
    call(regs, 0x47);
    return text_at(own_buffer_, 64);
  }

  std::array<uint8_t, 43> record() {
    std::array<uint8_t, 43> bytes{};
    prog_.machine.memory().read_block(dta_, bytes);
    return bytes;
  }
  Outcome found_in_record() {
    const std::array<uint8_t, 43> bytes = record();
    Outcome o{0, bytes[21]};
    for (size_t i = 30; i < bytes.size() && bytes[i] != 0; ++i) o.push_back(static_cast<char>(bytes[i]));
    return o;
  }
  Outcome drive_outcome(const pc::Registers& regs) { return regs.carry ? failed(regs.ax) : found_in_record(); }

  // The first entry from search.next on that the pattern and attribute admit, moving past it.
  static Outcome next_found(FollowedSearch& search) {
    for (; search.next < search.listing.size(); ++search.next) {
      const Entry& entry = search.listing[search.next];
      if (matches(search.pattern, entry.name) && admits(search.attribute, entry.attribute)) {
        ++search.next;
        return found(entry);
      }
    }
    return failed(kNoMoreFiles);
  }

  void find_first(pc::Registers& regs) {
    uint8_t attribute = 0;
    const std::string name = named(regs, 0x4E, [&] {
      regs.cx = input_.ConsumeIntegral<uint16_t>();
      attribute = regs.cl();
    });
    search_.reset();
    const Outcome actual = drive_outcome(regs);
    const auto text = DriveModel::as_read(name);
    if (!text) return fuzzing::check_agrees(actual, failed(kPathNotFound), "find first");
    const DriveModel::Located at = model_.locate(*text);
    if (at.error) return fuzzing::check_agrees(actual, failed(at.error), "find first");
    const auto pattern = name_of(at.last, true);
    if (!pattern) return fuzzing::check_agrees(actual, failed(kPathNotFound), "find first");
    FollowedSearch search{model_.listing(at.directory), *pattern, attribute};
    Outcome expected = next_found(search);
    if (expected == failed(kNoMoreFiles) && std::find(pattern->begin(), pattern->end(), '?') == pattern->end()) {
      expected = failed(kFileNotFound);
    }
    fuzzing::check_agrees(actual, expected, "find first");
    if (regs.carry) return;
    search.record = record();
    search_ = std::move(search);
  }

  // Followed only while the record the drive left is still in the transfer area, untouched.
  void find_next(pc::Registers& regs) {
    const bool followed = search_ && record() == search_->record;
    call(regs, 0x4F);
    if (!followed) {
      search_.reset();
      return;
    }
    fuzzing::check_agrees(drive_outcome(regs), next_found(*search_), "find next");
    if (regs.carry) return search_.reset();
    search_->record = record();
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
  pc::FarBuffer own_buffer_;
  pc::FarBuffer dta_ = pc::Dos::kDefaultDta;
  DriveModel model_;
  std::optional<FollowedSearch> search_;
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
