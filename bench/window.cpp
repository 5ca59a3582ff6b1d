// The window as a player runs it, in an X server of its own (Xvfb, whose OpenGL is software, so what
// holds here holds on a real GPU): the tour's pace in a 4K full screen at --fps 50 against the same
// tour headless (exactly on the schedule), and the window's CPU time for each picture it shows at
// 1333 by 1000 with the GPU's scaling against the CPU's (--no-gpu: the window as it was before it had
// the GPU scale). Each window run types every move at once and
// reads the recording it made back: PC time in a window is the wall clock, so a window that cannot
// keep up shows its pages late, and the recording says so. A smoke run plays one move instead of every
// move.
#include <fcntl.h>
#include <gif_lib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchmarks.h"
#include "tests/fixtures/fifo_reader.h"

extern char** environ;

namespace bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every move once; the projectile's flight is the longest run of pages.
constexpr const char* kEveryMove = "66973821558444";

std::string moves() { return smoke_run() ? "6" : kEveryMove; }

bool on_path(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A started program, ended (SIGTERM, then SIGKILL) when it goes out of scope.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& environment, const fs::path& log) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    env_text.insert(env_text.end(), environment.begin(), environment.end());
    std::vector<char*> argv, envp;
    std::vector<std::string> arg_text = args;
    for (std::string& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + args[0]);
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status, once it has ended within the patience.
  std::optional<int> wait(std::chrono::seconds patience) {
    const auto deadline = Clock::now() + patience;
    while (pid_ > 0 && Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!wait(std::chrono::seconds(5))) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// An X server of the size asked, on a display number it picks itself.
struct XServer {
  std::unique_ptr<Child> child;
  std::string display;
};

XServer start_x_server(const std::string& size, const fs::path& scratch) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("no pipe for Xvfb");
  XServer server;
  server.child = std::make_unique<Child>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x24", "-nolisten",
                               "tcp", "-noreset"},
      std::vector<std::string>{}, scratch / "xvfb.log");
  close(fds[1]);
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, 20'000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  server.display = ":" + number;
  return server;
}

long frames_in_trace(const fs::path& trace) {
  std::ifstream in(trace);
  long frames = 0;
  for (std::string line; std::getline(in, line);) frames += line.find("\"event\":\"frame\"") != std::string::npos;
  return frames;
}

// The CPU time a process has used so far, its threads' too.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t after_name = text.rfind(')');
  if (after_name == std::string::npos) return 0;
  std::istringstream fields(text.substr(after_name + 2));
  std::string field;
  unsigned long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stoul(field);
    if (i == 15) system = std::stoul(field);
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Seconds a page of the moves stays on screen in a recording: its images but the first two (the title,
// and the fighter on it waiting for the first key) and the last (the end, waiting for Q).
struct Pace {
  int pages = 0;
  double seconds = 0;
  double per_page() const { return seconds / pages; }
};

Pace pace_of_recording(const fs::path& gif_path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(gif_path.c_str(), &error);
  if (!gif || DGifSlurp(gif) != GIF_OK) throw std::runtime_error("cannot read " + gif_path.string());
  std::vector<int> delays;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    delays.push_back(control.DelayTime);
  }
  DGifCloseFile(gif, &error);
  Pace pace;
  for (size_t i = 2; i + 1 < delays.size(); ++i) {
    ++pace.pages;
    pace.seconds += delays[i] / 100.0;
  }
  if (pace.pages == 0) throw std::runtime_error(gif_path.string() + " holds no pages of the moves");
  return pace;
}

struct WindowRun {
  Pace pace;
  double cpu_seconds_per_page = 0;
};

// The tour in a window: every move typed at once, the run's CPU time from then until its last page.
WindowRun run_window(const Paths& paths, const XServer& x, const std::vector<std::string>& options, bool cpu_scaling,
                     long frames, const std::string& name) {
  const fs::path gif = paths.scratch / (name + ".gif"), trace = paths.scratch / (name + ".jsonl");
  // A trace file is there only once whole; through a FIFO its lines come as they happen, copied into
  // `trace` to be counted while the window runs.
  const fs::path trace_fifo = paths.scratch / (name + ".jsonl.fifo");
  FifoReader trace_copy(trace_fifo, trace);
  if (!trace_copy.made()) throw std::runtime_error("no FIFO for the trace of " + name);
  std::vector<std::string> args = {paths.demo.string(), "--dir", paths.data.string(), "--mute", "--fps", "50",
                                   "--record", gif.string(), "--trace", trace_fifo.string(),
                                   "--settings", (paths.scratch / "settings.conf").string()};
  args.insert(args.end(), options.begin(), options.end());
  if (cpu_scaling) args.push_back("--no-gpu");
  const std::vector<std::string> environment = {"DISPLAY=" + x.display, "SDL_AUDIODRIVER=dummy"};
  Child demo(args, environment, paths.scratch / (name + ".log"));
  const std::string xdotool = "DISPLAY=" + x.display + " xdotool ";
  const std::string window_id = "$(" + xdotool + "search --sync --onlyvisible --name '^Korvath 2' | head -1)";
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (frames_in_trace(trace) < 1 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // full screen settles
  const double cpu_before = cpu_seconds(demo.pid());
  if (std::system((xdotool + "windowfocus --sync " + window_id + " type " + moves()).c_str()) != 0) {
    throw std::runtime_error("xdotool could not type into the window");
  }
  while (frames_in_trace(trace) < frames && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double cpu_after = cpu_seconds(demo.pid());
  if (frames_in_trace(trace) < frames) throw std::runtime_error("the window did not play the tour in a minute");
  std::system((xdotool + "windowfocus --sync " + window_id + " type q").c_str());
  if (demo.wait(std::chrono::seconds(30)) != 0) throw std::runtime_error("the window's run did not end cleanly");
  trace_copy.finish();
  WindowRun run{pace_of_recording(gif), 0};
  run.cpu_seconds_per_page = (cpu_after - cpu_before) / static_cast<double>(frames - 1);
  return run;
}

// The same tour headless: on virtual time every page keeps to the schedule.
Pace headless_pace(const Paths& paths, long& frames) {
  const fs::path gif = paths.scratch / "headless.gif", trace = paths.scratch / "headless.jsonl";
  Child demo({paths.demo.string(), "--headless", "--dir", paths.data.string(), "--fps", "50", "--keys",
              moves() + "q", "--record", gif.string(), "--trace", trace.string()},
             {}, paths.scratch / "headless.log");
  if (demo.wait(std::chrono::seconds(60)) != 0) throw std::runtime_error("the headless tour did not end cleanly");
  frames = frames_in_trace(trace);
  return pace_of_recording(gif);
}

}  // namespace

void window(Report& report, const Paths& paths) {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!on_path(tool)) {
      std::printf("window: skipped, %s is not installed\n", tool);
      return;
    }
  }
  long frames = 0;
  const Pace schedule = headless_pace(paths, frames);
  {
    const XServer x = start_x_server("3840x2160", paths.scratch);
    const WindowRun gpu = run_window(paths, x, {"--fullscreen"}, false, frames, "4k-gpu");
    const WindowRun cpu = run_window(paths, x, {"--fullscreen"}, true, frames, "4k-cpu");
    Result result{.name = "4K full-screen window, --fps 50, every move",
                  .figure = per_second(gpu.pace.per_page(), "pages"),
                  .timing = timing_of({gpu.pace.per_page()}, {schedule.per_page()}),
                  .most = 1.02};
    result.extra = {{"pages a second, GPU scaling", 1 / gpu.pace.per_page()},
                    {"pages a second, CPU scaling", 1 / cpu.pace.per_page()},
                    {"pages a second, headless", 1 / schedule.per_page()}};
    report.add(std::move(result));
  }
  const XServer x = start_x_server("1920x1200", paths.scratch);
  const WindowRun gpu = run_window(paths, x, {"--scale", "5"}, false, frames, "1333-gpu");
  const WindowRun cpu = run_window(paths, x, {"--scale", "5"}, true, frames, "1333-cpu");
  Result result{.name = "window CPU a picture at 1333x1000, GPU against CPU scaling",
                .figure = std::to_string(static_cast<int>(gpu.cpu_seconds_per_page * 1e6)) + " us a picture",
                .timing = timing_of({gpu.cpu_seconds_per_page}, {cpu.cpu_seconds_per_page}),
                .most = 1.0 / 3};
  result.extra = {{"CPU us a picture, GPU scaling", gpu.cpu_seconds_per_page * 1e6},
                  {"CPU us a picture, CPU scaling", cpu.cpu_seconds_per_page * 1e6},
                  {"pages a second, GPU scaling", 1 / gpu.pace.per_page()}};
  report.add(std::move(result));
}

}  // namespace bench
