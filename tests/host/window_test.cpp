// The window tested as a person would use it: korvath-demo in a real X server (Xvfb), keys typed into its
// window with xdotool, the window's pixels read back with xwd, and each picture compared with the
// headless run's frame of the same keys, scaled the same way.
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
#include "support/png.h"
#include "tests/fifo_reader.h"
#include "tests/host/gif_reader.h"
#include "tests/host/tone.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr auto kPatience = std::chrono::seconds(30);  // generous: the test may share the machine

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 3 bytes a pixel
};

Rgb read_rgb(const fs::path& path) {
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
pc::Frame frame_of(const Rgb& picture) {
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
Rgb window_picture(const pc::Frame& frame, int width, int height, host::Scaling scaling = host::Scaling::kSharp) {
  Rgb window{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0)};
  const host::PictureRect rect = host::picture_rect(scaling, width, height);
  const std::vector<uint8_t> picture = host::scale_picture(frame, scaling, rect.width, rect.height);
  for (int y = 0; y < rect.height; ++y) {
    std::copy_n(picture.begin() + static_cast<ptrdiff_t>(y) * rect.width * 3, rect.width * 3,
                window.pixels.begin() + (static_cast<ptrdiff_t>(rect.y + y) * width + rect.x) * 3);
  }
  return window;
}

std::string differences(const Rgb& seen, const Rgb& expected) {
  if (seen.width != expected.width || seen.height != expected.height) {
    return "the window is " + std::to_string(seen.width) + "x" + std::to_string(seen.height) + ", expected " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < seen.pixels.size() / 3; ++i) {
    if (!std::equal(&seen.pixels[3 * i], &seen.pixels[3 * i + 3], &expected.pixels[3 * i])) {
      if (differing++ == 0) first = i;
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(first % seen.width) + ", " +
         std::to_string(first / seen.width) + ")";
}

bool on_path(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with its output in a log file; the child gets the environment given on top of ours.
pid_t spawn(const std::vector<std::string>& args, const fs::path& directory, const Environment& environment,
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
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (!wait_for_exit(pid, std::chrono::seconds(5))) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

std::string output_of(const std::string& command) {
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

  // The window shows the picture at its size (keys take their time to play, so it is watched until then).
  void expect_window_shows(const pc::Frame& frame, const std::string& when,
                           host::Scaling scaling = host::Scaling::kSharp) {
    const auto deadline = Clock::now() + kPatience;
    std::string failure;
    do {
      const Rgb seen = capture();
      failure = seen.width > 0 && seen.height > 0
                    ? differences(seen, window_picture(frame, seen.width, seen.height, scaling))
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
    demo_ = spawn(args, dir_,
                  {{"DISPLAY", display_}, {"SDL_AUDIODRIVER", "disk"},
                   {"SDL_DISKAUDIOFILE", (dir_ / "audio.raw").string()}},
                  dir_ / "window.log");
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

  void expect_full_screen_and_back(const pc::Frame& picture);
  void full_screen_from_a_window_and_back(const Run& start);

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
  pid_t x_server_ = -1, demo_ = -1, window_manager_ = -1;
  std::optional<FifoReader> trace_;  // the window's trace, as it comes
  std::string display_, window_;
};

TEST_F(RealWindow, ShowsWhatTheHeadlessRunShowsForTheSameKeys) {
  const Run start = headless("", "start");
  const Run refused = headless("4", "refused");
  const Run walked = headless("46", "walked");
  const Run thrown = headless("465", "thrown");
  const Run ended = headless("465{Left}{Home}Q", "ended");

  const fs::path shots = dir_ / "shots";
  fs::create_directories(shots);
  ASSERT_NO_FATAL_FAILURE(
      start_window({"--scale", "3", "--record", (dir_ / "window.gif").string(), "--shot-dir", shots.string()}));

  wait_until_played(start, "after start-up");
  expect_window_shows(start.picture, "after start-up");
  EXPECT_EQ(capture().width, 800) << "--scale 3 starts with pixel rows 3 high, 4:3";
  EXPECT_EQ(title(), "Korvath 2");
  type("type 4");  // refused at the left edge: the bell, and the picture stays
  wait_until_played(refused, "after 4");
  expect_window_shows(refused.picture, "after 4");
  type("type 6");
  wait_until_played(walked, "after 6");
  expect_window_shows(walked.picture, "after 6");

  // The screenshot keys: F12 the PC's picture, Shift+F12 the window's, each into a new file of the folder.
  type("key F12");
  const Rgb pc_shot = read_written_png(shots / "korvath-0001.png");
  EXPECT_EQ(differences(pc_shot, Rgb{320, 200, host::frame_to_rgb(walked.picture)}), "") << "F12's screenshot";
  type("key shift+F12");
  const Rgb window_shot = read_written_png(shots / "korvath-0002.png");
  EXPECT_EQ(differences(window_shot, window_picture(walked.picture, 800, 600)), "") << "Shift+F12's screenshot";
  EXPECT_TRUE(wait_for_title("Korvath 2 - screenshot " + (shots / "korvath-0002.png").string()));
  fs::remove_all(shots);
  type("key F12");
  EXPECT_TRUE(wait_for_title("Korvath 2 - no screenshot: cannot write " + (shots / "korvath-0001.png").string() +
                             ": there is no folder " + shots.string()));
  EXPECT_NE(read_text(dir_ / "window.log").find("korvath-demo: no screenshot: cannot write"), std::string::npos);

  type("type 5");
  wait_until_played(thrown, "after 5");
  expect_window_shows(thrown.picture, "after 5");
  resize(900, 700);
  expect_window_shows(thrown.picture, "resized to 900x700");

  type("key alt+Return");  // full screen and back (below): it must not type Enter
  type("key alt+Return");
  type("key Left KP_Home");  // extended keys: code 0 and the scan code (Num Lock is off)
  type("type Q");            // Shift and q: Q, which ends the program as q does
  EXPECT_EQ(wait_for_demo_exit(), 0) << "Q ends the program with status 0";
  demo_ = -1;
  EXPECT_EQ(count_events(dir_ / "window.trace", "frame"), ended.frames);
  EXPECT_EQ(events(dir_ / "window.trace", "key"), events(dir_ / "ended.trace", "key"));

  // Everything the window showed, up to the dark screen after Q, in the order the headless run showed it.
  const auto in_window = host_test::distinct_pictures(host_test::read_gif(dir_ / "window.gif"));
  const auto in_headless = host_test::distinct_pictures(host_test::read_gif(dir_ / "ended.gif"));
  EXPECT_EQ(in_window.size(), in_headless.size());
  EXPECT_TRUE(in_window == in_headless) << "the window's recording differs from the headless one";

  const auto tone = host_test::first_tone(host_test::read_samples(dir_ / "audio.raw"), host::Speaker::kSampleRate);
  ASSERT_TRUE(tone) << "no bell in the audio output";
  EXPECT_NEAR(tone->frequency, 900, 15);
  EXPECT_GT(tone->square_share, 0.99);
}

// A key script types into the window's PC at the same points as headless: the same keys read, the same
// frames shown, the same picture; the window stays open for the player's keys after it.
TEST_F(RealWindow, AKeyScriptTypesIntoTheWindowAsHeadless) {
  const std::string script = "{wait 35}6{burst}99{/burst}";
  const Run scripted = headless(script, "scripted");
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute", "--keys", script}));
  wait_until_played(scripted, "after the script");
  expect_window_shows(scripted.picture, "after the script");
  type("type q");
  EXPECT_EQ(wait_for_demo_exit(), 0);
  demo_ = -1;
  std::vector<std::string> keys = events(dir_ / "scripted.trace", "key");
  keys.push_back(R"({"event":"key","text":"q"})");
  EXPECT_EQ(events(dir_ / "window.trace", "key"), keys);
}

// Each mode's picture, as its own functions lay it out and scale it, at three window sizes: a multiple
// of the PC's rows, a wide one and a tall one.
TEST_F(RealWindow, EachScalingModeFillsTheWindowAtEverySize) {
  const Run start = headless("", "start");
  for (const host::Scaling scaling : {host::Scaling::kSharp, host::Scaling::kInteger, host::Scaling::kNearest}) {
    const std::string mode = host::scaling_name(scaling);
    SCOPED_TRACE(mode);
    ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--scaling", mode, "--mute"}));
    wait_until_played(start, "after start-up");
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{700, 300}, std::pair{1100, 900}}) {
      resize(width, height);
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      expect_window_shows(start.picture, mode + " at " + size, scaling);
      EXPECT_EQ(capture().width, width) << size;
    }
    close_window();
  }
}

// Pause stops the PC in the middle of a move, time and recording and all, until the next key, which is
// not typed; the speed keys change the pace and reach the PC as nothing.
TEST_F(RealWindow, PauseHoldsThePcAndTheSpeedKeysChangeThePace) {
  const Run walked = headless("46", "walked");
  const Run thrown = headless("465", "thrown");
  const Run walked_back = headless("4654", "walked back");
  const auto started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute", "--record", (dir_ / "window.gif").string()}));
  type("type 46");
  wait_until_played(walked, "after 46");

  type("key 5 Pause");  // the projectile's flight takes many pages
  EXPECT_TRUE(wait_for_title("Korvath 2 - paused, any key goes on"));
  const auto paused = Clock::now();
  const int frames_at_pause = count_events(dir_ / "window.trace", "frame");
  const Rgb at_pause = capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(count_events(dir_ / "window.trace", "frame"), frames_at_pause) << "frames went on while paused";
  EXPECT_LT(frames_at_pause, thrown.frames) << "the pause came after the move had ended";
  EXPECT_EQ(differences(capture(), at_pause), "") << "the picture changed while paused";
  // Shown at half brightness (the fighter has colours well above half of full otherwise).
  EXPECT_LE(*std::max_element(at_pause.pixels.begin(), at_pause.pixels.end()), 128);
  type("key shift+F12");  // the window's own keys work while paused, and do not end the pause
  EXPECT_EQ(read_written_png(dir_ / "korvath-0001.png").width, 800);
  EXPECT_TRUE(wait_for_title("Korvath 2 - paused, any key goes on - screenshot ./korvath-0001.png"));
  const auto resumed = Clock::now();
  type("type 6");  // ends the pause and is not typed
  wait_until_played(thrown, "after the pause");
  expect_window_shows(thrown.picture, "after the pause");
  EXPECT_EQ(events(dir_ / "window.trace", "key"), events(dir_ / "thrown.trace", "key"));

  type("key ctrl+F12");
  EXPECT_TRUE(wait_for_title("Korvath 2 - 14 pages a second"));
  type("key ctrl+F11 ctrl+F11 ctrl+F11 ctrl+F11");
  EXPECT_TRUE(wait_for_title("Korvath 2 - 3 pages a second"));
  EXPECT_EQ(events(dir_ / "window.trace", "key"), events(dir_ / "thrown.trace", "key")) << "speed keys typed";
  type("type 4");
  wait_until_played(walked_back, "after 4");
  type("type Q");
  EXPECT_EQ(wait_for_demo_exit(), 0);
  demo_ = -1;
  const auto ended = Clock::now();

  const host_test::GifContents gif = host_test::read_gif(dir_ / "window.gif");
  ASSERT_GE(gif.images.size(), 4u);
  // The recording is in PC time, which stood still while paused: it lasts no longer than the run
  // without the pause (and a little for the rounding of its delays).
  int centiseconds = 0;
  for (const auto& image : gif.images) centiseconds += image.delay;
  const auto unpaused = std::chrono::duration_cast<std::chrono::milliseconds>((ended - started) - (resumed - paused));
  EXPECT_LE(centiseconds * 10, unpaused.count() + 50) << "the recording went on during the pause";
  // The walk's pages before its last (which stays until Q; the dark screen after Q is not recorded) each
  // stayed at least a third of a second: 3 pages a second, against a tenth at the start pace.
  const size_t last_walk_page = gif.images.size() - 1;
  for (size_t page = last_walk_page - 2; page < last_walk_page; ++page) {
    EXPECT_GE(gif.images[page].delay, 33) << "centiseconds on screen of image " << page;
  }
}

// Full screen on Alt+Enter, laid out for the display, and the second Alt+Enter gives back the window
// as it was.
void RealWindow::expect_full_screen_and_back(const pc::Frame& picture) {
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
void RealWindow::full_screen_from_a_window_and_back(const Run& start) {
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute"}));
  wait_until_played(start, "after start-up");
  expect_window_shows(start.picture, "before full screen");
  expect_full_screen_and_back(start.picture);
  close_window();
}

// With no window manager to carry full screen out, the window covers the display itself.
TEST_F(RealWindow, FullScreenWithoutAWindowManagerAndBack) {
  const Run start = headless("", "start");
  ASSERT_NO_FATAL_FAILURE(full_screen_from_a_window_and_back(start));

  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute", "--fullscreen"}));
  wait_until_played(start, "after a full-screen start");
  EXPECT_TRUE(wait_for_geometry("X=0 Y=0 WIDTH=1280 HEIGHT=1024"));
  expect_window_shows(start.picture, "started in full screen");
  type("key alt+Return");
  EXPECT_TRUE(wait_for_geometry("X=240 Y=212 WIDTH=800 HEIGHT=600"));  // --scale 3's window, centred
  expect_window_shows(start.picture, "out of a full-screen start");
  close_window();
}

TEST_F(RealWindow, FullScreenUnderAWindowManagerAndBack) {
  for (const char* tool : {"openbox", "xprop"}) {
    if (!on_path(tool)) GTEST_SKIP() << "no window manager to test with: " << tool << " is not installed";
  }
  window_manager_ = spawn({"openbox"}, dir_, {{"DISPLAY", display_}}, dir_ / "openbox.log");
  ASSERT_TRUE(wait_for_window_manager()) << "openbox did not take the display";
  const Run start = headless("", "start");
  ASSERT_NO_FATAL_FAILURE(full_screen_from_a_window_and_back(start));
}

// Presses of a pad that SDL makes for the test: the real window and its gamepad code, in this process.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.name = "test pad";
    index_ = SDL_JoystickAttachVirtualEx(&pad);
    joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
  }
  ~VirtualPad() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return joystick_ != nullptr; }
  void button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down); }
  void axis(SDL_GameControllerAxis axis, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

// What the program would read next, after the window has seen the pad.
std::vector<uint16_t> keys_typed(host::Frontend& window, pc::Machine& machine) {
  for (int i = 0; i < 5; ++i) {
    window.poll(machine);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<uint16_t> keys;
  while (const auto key = machine.keyboard().pop()) keys.push_back(*key);
  return keys;
}

TEST_F(RealWindow, GamepadThroughAVirtualJoystick) {
  ::setenv("DISPLAY", display_.c_str(), 1);
  host::WindowSettings options;
  options.mute = true;
  options.scale = 1;
  std::unique_ptr<host::Frontend> window = host::open_window(options);
  ASSERT_TRUE(window) << "no window in the X server";
  pc::Machine machine;
  using Keys = std::vector<uint16_t>;
  {
    VirtualPad pad;  // plugged in after the window opened
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    EXPECT_EQ(keys_typed(*window, machine), Keys{});
    struct Press {
      SDL_GameControllerButton button;
      uint16_t keystroke;
    };
    for (const Press& press : {Press{SDL_CONTROLLER_BUTTON_X, 0x0837}, Press{SDL_CONTROLLER_BUTTON_Y, 0x0A39},
                               Press{SDL_CONTROLLER_BUTTON_A, 0x0433}, Press{SDL_CONTROLLER_BUTTON_B, 0x0332},
                               Press{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0231},
                               Press{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0938},
                               Press{SDL_CONTROLLER_BUTTON_START, 0x1051}, Press{SDL_CONTROLLER_BUTTON_BACK, 0}}) {
      SCOPED_TRACE(SDL_GameControllerGetStringForButton(press.button));
      const pc::MakeCode key{static_cast<uint8_t>(press.keystroke >> 8)};  // its key of the main block
      pad.button(press.button, true);
      EXPECT_EQ(keys_typed(*window, machine), press.keystroke ? Keys{press.keystroke} : Keys{});
      if (press.keystroke) {
        EXPECT_TRUE(machine.keyboard().down(key)) << "held while the button is";
      }
      pad.button(press.button, false);
      EXPECT_EQ(keys_typed(*window, machine), Keys{}) << "a release types nothing";
      EXPECT_FALSE(machine.keyboard().down(key)) << "let go with the button";
    }
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    EXPECT_EQ(keys_typed(*window, machine), Keys{0x0635});
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000);  // still held: no second throw
    EXPECT_EQ(keys_typed(*window, machine), Keys{});
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);

    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(keys_typed(*window, machine), Keys{0x0534}) << "the stick to the left walks left";
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_EQ(keys_typed(*window, machine), Keys{});

    // A held direction walks on, one key at a time as the program takes them.
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(keys_typed(*window, machine), Keys{0x0736});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(keys_typed(*window, machine), Keys{0x0736}) << "held, and the key was taken: again";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    window->poll(machine);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(keys_typed(*window, machine), Keys{0x0736}) << "not taken: it waits alone";
    EXPECT_TRUE(machine.keyboard().down({0x07})) << "the 6 key held with the direction";
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(keys_typed(*window, machine), Keys{});
    EXPECT_FALSE(machine.keyboard().down({0x07}));

    // The Pause key, then a pad's button: the button ends the pause and plays nothing.
    SDL_Event pause{};
    pause.type = SDL_KEYDOWN;
    pause.key.keysym.scancode = SDL_SCANCODE_PAUSE;
    SDL_PushEvent(&pause);
    pad.button(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_EQ(keys_typed(*window, machine), Keys{});
    pad.button(SDL_CONTROLLER_BUTTON_X, false);
  }
  EXPECT_EQ(keys_typed(*window, machine), Keys{});  // unplugged
  VirtualPad another;
  EXPECT_EQ(keys_typed(*window, machine), Keys{});
  another.button(SDL_CONTROLLER_BUTTON_Y, true);
  EXPECT_EQ(keys_typed(*window, machine), Keys{0x0A39}) << "a pad plugged in again";
}

// A game of one's own in the window: the right arrow held on the keyboard walks the fighter until it is
// let go (the game's trace tells of each walk: the way he goes and where he is), and Q twice ends it.
TEST_F(RealWindow, AGameWalksWhileAKeyIsHeldAndStopsWhenItIsLetGo) {
  ASSERT_NO_FATAL_FAILURE(start_window({"--window"}, {KORVATH_EXAMPLE_FIREBALL, KORVATH_DATA}, "Fireball"));
  const auto trace_has = [&](const std::string& event, size_t count) {
    const auto deadline = Clock::now() + kPatience;
    while (events(dir_ / "window.trace", event).size() < count && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return events(dir_ / "window.trace", event).size() >= count;
  };
  ASSERT_TRUE(trace_has("tone", 1)) << "the title's tune, once the title has faded in";
  type("keydown space");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  type("keyup space");
  ASSERT_TRUE(trace_has("play", 1)) << "Space starts the game";

  type("keydown Right");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  type("keyup Right");
  ASSERT_TRUE(trace_has("walk", 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<std::string> walks = events(dir_ / "window.trace", "walk");
  ASSERT_EQ(walks.size(), 2u) << "he stays where he stopped while no key is held";
  EXPECT_EQ(walks[0], R"({"event":"walk","direction":1,"x":130})");
  int stopped_at = 0;
  EXPECT_EQ(std::sscanf(walks[1].c_str(), R"({"event":"walk","direction":0,"x":%d})", &stopped_at), 1) << walks[1];
  EXPECT_GE(stopped_at, 150) << "0.6 s of walking, a pixel a frame";

  type("key q");
  ASSERT_TRUE(trace_has("over", 1));
  type("key q");
  EXPECT_EQ(wait_for_demo_exit(), 0);
  demo_ = -1;

  // What the window played: the title's first note, its pitch kept, with no click where it begins or ends.
  const std::vector<int16_t> audio = host_test::read_samples(dir_ / "audio.raw");
  const host_test::Edges edges = host_test::edges_of_first_tone(audio, host::Speaker::kAmplitude);
  ASSERT_GT(edges.end, edges.begin) << "no sound in the audio output";
  const auto note = host_test::first_tone({audio.begin() + edges.begin, audio.begin() + edges.end}, host::Speaker::kSampleRate);
  ASSERT_TRUE(note);
  EXPECT_NEAR(note->frequency, 329.61, 3.3);
  EXPECT_LE(edges.first_level, host::Speaker::kAmplitude / 20) << "a click where the note begins";
  EXPECT_LE(edges.last_level, host::Speaker::kAmplitude / 20) << "a click where the note ends";
}

}  // namespace
