// The window tested as a person would use it: korvath-demo in a real X server (Xvfb), keys typed into its
// window with xdotool, the window's pixels read back with xwd, and each picture compared with the
// headless run's frame of the same keys, scaled the same way. The fixture and its helpers.
#pragma once
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/session_host.h"
#include "host/speaker.h"
#include "host/window_frontend.h"
#include "host/window_messages.h"
#include "support/png.h"
#include "tests/fixtures/fifo_reader.h"
#include "tests/host/gif_reader.h"
#include "tests/host/tone.h"

namespace host_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr auto kPatience = std::chrono::seconds(30);  // generous: the test may share the machine

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 3 bytes a pixel
};

inline Rgb read_rgb(const fs::path& path) {
  const support::PngImage png = support::read_png(path);
  Rgb image{png.width, png.height, {}};
  image.pixels.reserve(static_cast<size_t>(png.width) * png.height * 3);
  for (size_t i = 0; i < static_cast<size_t>(png.width) * png.height; ++i) {
    if (png.indexed) {
      const auto& colour = png.palette[png.pixels[i]];
      image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
    } else {
      image.pixels.insert(image.pixels.end(), png.pixels.begin() + 4 * i, png.pixels.begin() + 4 * i + 3);
    }
  }
  return image;
}

// A 320 by 200 picture back into indices and a palette, for the window's own scaling.
inline pc::Frame frame_of(const Rgb& picture) {
  pc::Frame frame;
  std::map<std::array<uint8_t, 3>, uint8_t> index_of;
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::array<uint8_t, 3> colour{picture.pixels[3 * i], picture.pixels[3 * i + 1], picture.pixels[3 * i + 2]};
    auto [at, added] = index_of.try_emplace(colour, static_cast<uint8_t>(index_of.size()));
    if (added) {
      if (index_of.size() > 256) throw std::runtime_error("a picture of more than 256 colours");
      frame.palette[at->second] = colour;
    }
    frame.pixels[i] = at->second;
  }
  return frame;
}

// What a window of the given size shows of a picture: black around it, the picture where it belongs.
inline Rgb window_picture(const pc::Frame& frame, int width, int height, host::Scaling scaling = host::Scaling::kSharp) {
  Rgb window{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0)};
  const host::PictureRect rect = host::picture_rect(scaling, width, height);
  const std::vector<uint8_t> picture = host::scale_picture(frame, scaling, rect.width, rect.height);
  for (int y = 0; y < rect.height; ++y) {
    std::copy_n(picture.begin() + static_cast<ptrdiff_t>(y) * rect.width * 3, rect.width * 3,
                window.pixels.begin() + (static_cast<ptrdiff_t>(rect.y + y) * width + rect.x) * 3);
  }
  return window;
}

// Where the window puts a box of message lines over the picture of a window this size.
inline host::PictureRect message_place(const std::vector<std::string>& lines, int width, int height,
                                       host::Scaling scaling, host::MessagePlace place) {
  const host::PictureRect picture = host::picture_rect(scaling, width, height);
  const int scale = host::message_scale(picture.height);
  return host::message_rect(picture, host::message_box(lines, host::message_columns(picture, scale)), scale, place);
}

// The box of message lines over a window's picture, blended as a renderer blends it (alpha over).
inline void put_message(Rgb& window, const std::vector<std::string>& lines, host::Scaling scaling,
                        host::MessagePlace place) {
  if (lines.empty()) return;
  const host::PictureRect picture = host::picture_rect(scaling, window.width, window.height);
  const int scale = host::message_scale(picture.height);
  const host::MessageBox box = host::message_box(lines, host::message_columns(picture, scale));
  const host::PictureRect at = host::message_rect(picture, box, scale, place);
  for (int y = 0; y < at.height; ++y) {
    for (int x = 0; x < at.width; ++x) {
      const uint32_t argb = box.argb[static_cast<size_t>(y / scale) * box.width + x / scale];
      const uint32_t alpha = argb >> 24;
      uint8_t* pixel = &window.pixels[(static_cast<size_t>(at.y + y) * window.width + at.x + x) * 3];
      for (int c = 0; c < 3; ++c) {
        const uint32_t source = (argb >> (16 - 8 * c)) & 0xFF;
        pixel[c] = static_cast<uint8_t>((source * alpha + pixel[c] * (255 - alpha) + 127) / 255);
      }
    }
  }
}

// What the window shows over its picture: lines in the corner, and the keys in the middle.
struct Messages {
  std::vector<std::string> corner, middle;
};

// Where two pictures differ by more than `tolerance` in a colour component: none, or how many and where.
inline std::string differences(const Rgb& seen, const Rgb& expected, int tolerance = 0) {
  if (seen.width != expected.width || seen.height != expected.height) {
    return "the window is " + std::to_string(seen.width) + "x" + std::to_string(seen.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  size_t differing = 0, first = 0;
  int most = 0;
  for (size_t i = 0; i < seen.pixels.size() / 3; ++i) {
    int by = 0;
    for (int c = 0; c < 3; ++c) by = std::max(by, std::abs(seen.pixels[3 * i + c] - expected.pixels[3 * i + c]));
    if (by > tolerance) {
      if (differing++ == 0) first = i;
      most = std::max(most, by);
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(first % seen.width) + ", " +
         std::to_string(first / seen.width) + "), by up to " + std::to_string(most);
}

inline bool on_path(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with its output in a log file; the child gets the environment given on top of ours.
inline pid_t spawn(const std::vector<std::string>& args, const fs::path& directory, const Environment& environment,
            const fs::path& log, int keep_fd = -1) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ::dup2(out, 1);
  ::dup2(out, 2);
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != keep_fd) ::close(fd);
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// The exit status, or nothing if the program is still running when the patience runs out.
inline std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (!wait_for_exit(pid, std::chrono::seconds(5))) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

inline std::string output_of(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("window_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"}) {
      if (!on_path(tool)) GTEST_SKIP() << "no X server for the window test: " << tool << " is not installed";
    }
    if (const std::string failure = start_x_server(); !failure.empty()) {
      GTEST_SKIP() << "no X server for the window test: " << failure;
    }
  }

  void TearDown() override {
    stop(demo_);
    finish_trace_copy();
    stop(window_manager_);
    stop(x_server_);
    if (!HasFailure()) fs::remove_all(dir_);
    else std::cout << "The window test left its pictures in " << dir_ << "\n";
  }

  // Xvfb picks a free display itself and writes its number to the pipe once it takes connections.
  std::string start_x_server() {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return "no pipe";
    x_server_ = spawn({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", "1280x1024x24",
                       "-nolisten", "tcp", "-noreset"},
                      dir_, {}, dir_ / "xvfb.log", pipe_fds[1]);
    ::close(pipe_fds[1]);
    std::string number;
    pollfd ready{pipe_fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 20'000) > 0 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe_fds[0]);
    if (number.empty()) {
      stop(x_server_);
      std::ifstream log(dir_ / "xvfb.log");
      const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      return "Xvfb did not start: " + said.substr(0, 400);
    }
    display_ = ":" + number;
    return {};
  }

  std::string x(const std::string& command) const { return "DISPLAY=" + display_ + " " + command; }

  struct Run {
    pc::Frame picture;  // the last picture shown
    int frames = 0, bells = 0;
  };

  // A headless run of a key script: its last picture, what its trace counted, and its recording.
  Run headless(const std::string& keys, const std::string& name) {
    const fs::path png = dir_ / (name + ".png"), trace = dir_ / (name + ".trace");
    const pid_t run = spawn({KORVATH_DEMO, "--headless", "--dir", KORVATH_DATA, "--keys", keys, "--screenshot",
                             png.string(), "--trace", trace.string(), "--record", (dir_ / (name + ".gif")).string()},
                            dir_, {}, dir_ / "headless.log");
    EXPECT_EQ(wait_for_exit(run, kPatience), 0) << "headless run of '" << keys << "'";
    return {frame_of(read_rgb(png)), count_events(trace, "frame"), count_events(trace, "bell")};
  }

  static std::vector<std::string> events(const fs::path& trace, const std::string& event) {
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.find("\"event\":\"" + event + "\"") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
  static int count_events(const fs::path& trace, const std::string& event) {
    return static_cast<int>(events(trace, event).size());
  }

  // Waits until the window's run has shown as many frames and rung as many bells as the headless run.
  void wait_until_played(const Run& run, const std::string& when) {
    const auto deadline = Clock::now() + kPatience;
    int frames = 0, bells = 0;
    while (Clock::now() < deadline) {
      frames = count_events(dir_ / "window.trace", "frame");
      bells = count_events(dir_ / "window.trace", "bell");
      if (frames >= run.frames && bells >= run.bells) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(frames, run.frames) << "frames shown " << when;
    EXPECT_EQ(bells, run.bells) << "bells " << when;
  }

  Rgb capture() {
    const fs::path png = dir_ / "window.png";
    fs::remove(png);
    if (std::system(x("xwd -silent -id " + window_ + " | convert xwd:- png24:" + png.string()).c_str()) != 0 ||
        !fs::exists(png)) {
      return {};
    }
    return read_rgb(png);
  }

  // The window shows the picture at its size (keys take their time to play, so it is watched until then),
  // as the CPU scales it: the GPU's one linear filter of the sharp mode may round a component the other
  // way, and the nearest passes are exact.
  // With messages over it, a renderer's blending may round their translucent ground a little otherwise.
  void expect_window_shows(const pc::Frame& frame, const std::string& when,
                           host::Scaling scaling = host::Scaling::kSharp, const Messages& messages = {}) {
    const bool any_message = !messages.corner.empty() || !messages.middle.empty();
    const int rounding = any_message ? 2 : scaling == host::Scaling::kSharp && !cpu_scaling_ ? 1 : 0;
    const auto deadline = Clock::now() + kPatience;
    std::string failure;
    do {
      const Rgb seen = capture();
      Rgb expected = window_picture(frame, seen.width, seen.height, scaling);
      put_message(expected, messages.corner, scaling, host::MessagePlace::kCorner);
      put_message(expected, messages.middle, scaling, host::MessagePlace::kMiddle);
      failure = seen.width > 0 && seen.height > 0 ? differences(seen, expected, rounding)
                                                  : "the window could not be captured";
      if (failure.empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    fs::copy_file(dir_ / "window.png", dir_ / ("window " + when + ".png"), fs::copy_options::overwrite_existing);
    ADD_FAILURE() << "the window " << when << " does not show the headless picture: " << failure;
  }

  // A trace written to a file is there only once whole; through a FIFO each line comes as it happens,
  // and is copied into window.trace for the test to count while the window runs.
  fs::path start_trace_copy() {
    trace_.emplace(dir_ / "window.trace.fifo", dir_ / "window.trace");
    if (!trace_->made()) ADD_FAILURE() << "no FIFO for the trace";
    return dir_ / "window.trace.fifo";
  }
  void finish_trace_copy() {
    if (trace_) trace_->finish();
  }
  // The demo's end, and every line of its trace copied.
  std::optional<int> wait_for_demo_exit() {
    const std::optional<int> status = wait_for_exit(demo_, kPatience);
    finish_trace_copy();
    return status;
  }

  // Starts the demo (or another program) in a window with a trace; returns once the window, known by the
  // start of its title, is there.
  void start_window(const std::vector<std::string>& options,
                    std::vector<std::string> program = {KORVATH_DEMO, "--dir", KORVATH_DATA},
                    const std::string& title_start = "Korvath 2") {
    finish_trace_copy();
    std::vector<std::string> args = std::move(program);
    args.insert(args.end(), {"--trace", start_trace_copy().string()});
    args.insert(args.end(), options.begin(), options.end());
    // The settings the window keeps go into the test's folder, never the user's.
    Environment environment{{"DISPLAY", display_}, {"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILE", (dir_ / "audio.raw").string()},
                            {"XDG_CONFIG_HOME", (dir_ / "config").string()}};
    // SDL's software renderer is not accelerated: the window scales on the CPU, as without a GPU.
    if (cpu_scaling_) environment.emplace_back("SDL_RENDER_DRIVER", "software");
    demo_ = spawn(args, dir_, environment, dir_ / "window.log");
    // A window manager may reparent or replace the window while xdotool looks at it, which ends that
    // search with an X error: look again until one is found that answers by name.
    const auto deadline = Clock::now() + kPatience;
    do {
      window_ = output_of(
          x("timeout 10 xdotool search --sync --onlyvisible --name '^" + title_start + "' 2>/dev/null | head -1"));
      if (!window_.empty() && !title().empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    window_.clear();
    FAIL() << "no window appeared";
  }

  // Closing the window ends the program as Q does.
  void close_window() {
    ::kill(demo_, SIGTERM);  // what SDL reports as the window's close
    EXPECT_EQ(wait_for_demo_exit(), 0) << "status after the window closed";
    demo_ = -1;
  }

  std::string title() const { return output_of(x("xdotool getwindowname " + window_)); }

  // Full screen on Alt+Enter, laid out for the display, and the second Alt+Enter gives back the window
  // as it was.
  void expect_full_screen_and_back(const pc::Frame& picture) {
    const std::string windowed = geometry();
    EXPECT_EQ(windowed.substr(windowed.find("WIDTH")), "WIDTH=800 HEIGHT=600");
    type("key alt+Return");
    EXPECT_TRUE(wait_for_geometry("X=0 Y=0 WIDTH=1280 HEIGHT=1024"));
    expect_window_shows(picture, "in full screen");
    type("key alt+Return");
    EXPECT_TRUE(wait_for_geometry(windowed));
    expect_window_shows(picture, "back from full screen");
  }

  // A window started at --scale 3 goes to full screen and back, showing the start-up picture throughout.
  void full_screen_from_a_window_and_back(const Run& start) {
    ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute"}));
    wait_until_played(start, "after start-up");
    expect_window_shows(start.picture, "before full screen");
    expect_full_screen_and_back(start.picture);
    close_window();
  }

  // A window manager names itself on the root window once it runs.
  bool wait_for_window_manager() {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (output_of(x("xprop -root _NET_SUPPORTING_WM_CHECK")).find("window id") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The window's place and size on the screen: X=.. Y=.. WIDTH=.. HEIGHT=..
  std::string geometry() const {
    return output_of(x("xdotool getwindowgeometry --shell " + window_ + " | grep -v SCREEN | grep -v WINDOW= | tr '\\n' ' '"));
  }

  // Whether what `read` reads becomes `expected` before the patience runs out; what it was, when not.
  template <class Read>
  static bool wait_until_reads(Read read, const std::string& expected, const char* what) {
    const auto deadline = Clock::now() + kPatience;
    std::string seen;
    while (Clock::now() < deadline) {
      seen = read();
      if (seen == expected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << what << " '" << seen << "', not '" << expected << "'";
    return false;
  }

  bool wait_for_geometry(const std::string& expected) {
    return wait_until_reads([&] { return geometry(); }, expected, "the window is at");
  }

  // The window's geometry once it has stayed put for a second (a window manager frames and places a
  // new window when it gets to it, later on a busy machine).
  std::string settled_geometry() const {
    const auto deadline = Clock::now() + kPatience;
    std::string settled = geometry();
    for (auto since = Clock::now(); Clock::now() < deadline;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string now = geometry();
      if (now != settled) {
        settled = now;
        since = Clock::now();
      } else if (Clock::now() - since >= std::chrono::seconds(1)) {
        break;
      }
    }
    return settled;
  }

  // Whether the window's title becomes the text before the patience runs out.
  bool wait_for_title(const std::string& expected) {
    return wait_until_reads([&] { return title(); }, expected, "the title is");
  }

  // A PNG the program writes: its name is claimed (empty) before the picture goes in.
  static Rgb read_written_png(const fs::path& path) {
    const auto deadline = Clock::now() + kPatience;
    while (!(fs::exists(path) && fs::file_size(path) > 0) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!fs::exists(path)) {
      ADD_FAILURE() << path << " was not written";
      return {};
    }
    return read_rgb(path);
  }

  static std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // At the screen's corner, so that all of the window can be seen and read back.
  void resize(int width, int height) {
    ASSERT_EQ(std::system(x("xdotool windowmove --sync " + window_ + " 0 0").c_str()), 0);
    ASSERT_EQ(std::system(x("xdotool windowsize --sync " + window_ + " " + std::to_string(width) + " " +
                            std::to_string(height)).c_str()),
              0);
  }

  void type(const std::string& xdotool_arguments) {
    ASSERT_EQ(std::system(x("xdotool windowfocus --sync " + window_ + " " + xdotool_arguments).c_str()), 0);
  }

  fs::path dir_;
  bool cpu_scaling_ = false;  // the windows started from now on scale on the CPU
  pid_t x_server_ = -1, demo_ = -1, window_manager_ = -1;
  std::optional<FifoReader> trace_;  // the window's trace, as it comes
  std::string display_, window_;
};

}  // namespace host_test
