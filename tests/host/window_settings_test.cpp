// The window as a player meets it from run to run (tests/host/real_window.h): the messages over the
// picture, the settings it keeps, keys bound to others, a scale too large for the screen, an idle window
// that sleeps between frames, the pointer, and the GPU.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>

#include "korvath-demo/options.h"
#include "tests/host/real_window.h"

namespace {

using namespace host_test;

// The demo's keys and the window's, as F1 shows them.
std::vector<std::string> demo_help() {
  std::ostringstream out;
  return host::help_lines(demo::parse_options({"--headless"}, out)->window);
}

TEST_F(RealWindow, MessagesComeOverThePictureAndGo) {
  const Run start = headless("", "start");
  const Run refused = headless("4", "refused");
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute", "--shot-dir", dir_.string()}));
  wait_until_played(start, "after start-up");
  expect_window_shows(start.picture, "at the start");

  type("key ctrl+F12");
  expect_window_shows(start.picture, "after Ctrl+F12", host::Scaling::kSharp, {{"14 pages a second"}});
  expect_window_shows(start.picture, "once the notice's time is up");
  type("key F11");
  expect_window_shows(start.picture, "after F11", host::Scaling::kInteger, {{"Scaling: integer"}});

  // A screenshot of the PC's picture never holds a message, though one was on screen.
  type("key F12");
  const fs::path shot = dir_ / "korvath-0001.png";
  EXPECT_EQ(differences(read_written_png(shot), Rgb{320, 200, host::frame_to_rgb(start.picture)}), "");
  expect_window_shows(start.picture, "after F12", host::Scaling::kInteger, {{"Screenshot " + shot.string()}});
  expect_window_shows(start.picture, "once the screenshot's notice is gone", host::Scaling::kInteger);

  // F1 shows the keys, in full screen too, until a key of the PC's is pressed, which still plays.
  type("key F1");
  expect_window_shows(start.picture, "with the keys", host::Scaling::kInteger, {{}, demo_help()});
  type("key alt+Return");
  EXPECT_TRUE(wait_for_geometry("X=0 Y=0 WIDTH=1280 HEIGHT=1024"));
  expect_window_shows(start.picture, "with the keys in full screen", host::Scaling::kInteger, {{}, demo_help()});
  type("type 4");
  wait_until_played(refused, "after 4");
  expect_window_shows(refused.picture, "full screen after 4", host::Scaling::kInteger);
  close_window();
}

// What the player changes in the window is there again at the next start: its place and size, the
// scaling, the pace, full screen.
TEST_F(RealWindow, TheSettingsStayFromOneRunToTheNext) {
  const Run start = headless("", "start");
  const fs::path file = dir_ / "config" / "korvath" / "korvath-demo.conf";
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute"}));
  wait_until_played(start, "after start-up");
  EXPECT_FALSE(fs::exists(file)) << "nothing changed yet, nothing written";
  type("key F11 ctrl+F12");
  // A new window's first moves are the window manager's; the player's come after a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_EQ(std::system(x("xdotool windowmove --sync " + window_ + " 100 50").c_str()), 0);
  EXPECT_TRUE(wait_until_reads(
      [&] {
        const std::string text = read_text(file);
        return text.substr(text.find("\nwindow-size"));
      },
      "\nwindow-size = 800x600\nwindow-place = 100,50\nscaling = integer\nfullscreen = false\nfps = 14\n"
      "mute = true\nvolume = 100\n",
      "the settings file holds"));
  close_window();

  ASSERT_NO_FATAL_FAILURE(start_window({}));
  wait_until_played(start, "after the second start");
  EXPECT_TRUE(wait_for_geometry("X=100 Y=50 WIDTH=800 HEIGHT=600"));
  expect_window_shows(start.picture, "at the second start", host::Scaling::kInteger);
  type("key ctrl+F12");  // on from the pace kept
  EXPECT_TRUE(wait_for_title("Korvath 2 - 35 pages a second"));
  type("key alt+Return");
  EXPECT_TRUE(wait_for_geometry("X=0 Y=0 WIDTH=1280 HEIGHT=1024"));
  close_window();
  EXPECT_NE(read_text(file).find("\nfullscreen = true\n"), std::string::npos) << read_text(file);

  // A full-screen start leaves full screen for the window kept.
  ASSERT_NO_FATAL_FAILURE(start_window({}));
  wait_until_played(start, "after the third start");
  EXPECT_TRUE(wait_for_geometry("X=0 Y=0 WIDTH=1280 HEIGHT=1024"));
  type("key alt+Return");
  EXPECT_TRUE(wait_for_geometry("X=100 Y=50 WIDTH=800 HEIGHT=600"));
  close_window();
}

// Ctrl+F9 and Ctrl+F10 make the beep quieter and louder, Ctrl+F8 silences it; the settings keep them.
TEST_F(RealWindow, TheSoundKeysChangeTheBeep) {
  const Run refused = headless("4", "refused");
  const Run refused_twice = headless("44", "refused twice");
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3"}));
  type("key ctrl+F9 ctrl+F9 ctrl+F9 ctrl+F10 ctrl+F9");
  expect_window_shows(refused.picture, "after the volume keys", host::Scaling::kSharp, {{"Volume 70%"}});
  type("type 4");
  wait_until_played(refused, "after 4");
  // The beep is laid on the output up to a quarter of a second ahead of what plays: it is heard whole
  // before the sound goes off.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  type("key ctrl+F8");
  expect_window_shows(refused.picture, "after Ctrl+F8", host::Scaling::kSharp, {{"Sound off"}});
  type("type 4");
  wait_until_played(refused_twice, "after 4 again");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the disk driver plays in real time
  close_window();
  const std::vector<int16_t> samples = read_samples(dir_ / "audio.raw");
  const auto tone = first_tone(samples, host::Speaker::kSampleRate);
  ASSERT_TRUE(tone) << "no beep in the audio output";
  EXPECT_EQ(tone->high, host::Speaker::kAmplitude * 70 / 100);
  const auto sounding = std::count_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
  EXPECT_LT(sounding, host::Speaker::kSampleRate * 3 / 10) << "the second beep, after Ctrl+F8, was heard";
  const std::string kept = read_text(dir_ / "config" / "korvath" / "korvath-demo.conf");
  EXPECT_NE(kept.find("\nmute = true\nvolume = 70\n"), std::string::npos) << kept;
}

// Alt+F12 records what the window shows into the screenshot folder until Alt+F12 again.
TEST_F(RealWindow, AltF12RecordsUntilPressedAgain) {
  const Run walked = headless("6", "walked");
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute", "--shot-dir", dir_.string()}));
  const fs::path gif = dir_ / "korvath-0001.gif";
  type("key alt+F12");
  EXPECT_TRUE(wait_for_title("Korvath 2 - recording - recording into " + gif.string()));
  type("type 6");
  wait_until_played(walked, "after 6");
  expect_window_shows(walked.picture, "after 6", host::Scaling::kSharp);
  type("key alt+F12");
  EXPECT_TRUE(wait_for_title("Korvath 2 - recording saved: " + gif.string()));
  const auto pictures = distinct_pictures(read_gif(gif));
  ASSERT_GE(pictures.size(), 6u) << "the walk's pages";
  EXPECT_TRUE(pictures.back() == host::frame_to_rgb(walked.picture)) << "the recording ends on the picture shown";
  close_window();
  EXPECT_NE(read_text(dir_ / "window.log").find("Recording written to " + gif.string()), std::string::npos);
}

// Under a window manager, which frames a window below and to the right of where it asks to be, a kept
// place stays put from one start to the next, and a start the player changes nothing in writes nothing.
TEST_F(RealWindow, AKeptPlaceStaysPutUnderAWindowManager) {
  for (const char* tool : {"openbox", "xprop"}) {
    if (!on_path(tool)) GTEST_SKIP() << "no window manager to test with: " << tool << " is not installed";
  }
  window_manager_ = spawn({"openbox"}, dir_, {{"DISPLAY", display_}}, dir_ / "openbox.log");
  ASSERT_TRUE(wait_for_window_manager()) << "openbox did not take the display";
  const fs::path file = dir_ / "config" / "korvath" / "korvath-demo.conf";
  fs::create_directories(file.parent_path());
  const std::string kept = "window-size = 533x400\nwindow-place = 100,50\nmute = true\n";
  std::ofstream(file) << kept;
  std::string first_place;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    ASSERT_NO_FATAL_FAILURE(start_window({}));
    if (start == 0) first_place = settled_geometry();
    else EXPECT_TRUE(wait_for_geometry(first_place));
    close_window();
    EXPECT_EQ(read_text(file), kept);
  }
}

// D and the right arrow walk right, A walks left: each types as the PC key it stands for.
TEST_F(RealWindow, KeysBoundToOthersTypeAsThoseKeys) {
  const Run walked = headless("6646", "walked");
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute", "--bind", "KeyD=Digit6", "--bind", "KeyA=Digit4",
                                        "--bind", "ArrowRight=Digit6"}));
  type("type d");
  type("key Right");
  type("type a");
  type("type 6");  // a key of its own still types itself
  wait_until_played(walked, "after d, Right, a and 6");
  expect_window_shows(walked.picture, "after d, Right, a and 6");
  EXPECT_EQ(events(dir_ / "window.trace", "key"), events(dir_ / "walked.trace", "key"));
  close_window();
}

// A scale too large for the screen opens the largest that fits, and says so in one line.
TEST_F(RealWindow, AScaleLargerThanTheScreenIsMadeToFit) {
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "9", "--mute"}));
  EXPECT_TRUE(wait_until_reads(
      [&] {
        const std::string at = geometry();
        return at.substr(at.find("WIDTH"));
      },
      "WIDTH=1067 HEIGHT=800", "the window's size is"));
  close_window();
  // The program's own lines (a sanitizer's report may follow them).
  std::vector<std::string> said;
  std::istringstream log(read_text(dir_ / "window.log"));
  for (std::string line; std::getline(log, line);) {
    if (line.rfind("korvath-demo: ", 0) == 0) said.push_back(line);
  }
  EXPECT_EQ(said, std::vector<std::string>{"korvath-demo: a window of scale 9 (2400 by 1800) does not fit the screen "
                                           "(1280 by 1024 to use), so it opens at scale 4"});
}

// The main thread's sleeps that ended, from the kernel's count of its voluntary switches.
long voluntary_switches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

// Waiting for a key, the window looks at its events once a frame and sleeps in between.
TEST_F(RealWindow, AnIdleWindowWakesAtMostOnceAFrame) {
  const Run start = headless("", "start");
  ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--mute"}));
  wait_until_played(start, "after start-up");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long before = voluntary_switches(demo_);
  const auto from = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long after = voluntary_switches(demo_);
  const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
  ASSERT_GE(before, 0) << "no count of the window's switches";
  EXPECT_LE((after - before) / seconds, 70 * 1.1) << after - before << " wakes in " << seconds << " s";
  close_window();
}

TEST_F(RealWindow, ScalesOnTheGpuAndHidesThePointerWhenStillOrInFullScreen) {
  ::setenv("DISPLAY", display_.c_str(), 1);
  const auto open = [] {
    host::WindowSettings settings;
    settings.mute = true;
    settings.scale = 2;
    return host::open_window(settings);
  };
  {
    std::unique_ptr<host::Frontend> frontend = open();
    auto* window = dynamic_cast<host::WindowFrontend*>(frontend.get());
    ASSERT_TRUE(window) << "no window in the X server";
    EXPECT_TRUE(window->scales_on_gpu()) << "the X server's OpenGL renders through SDL's accelerated renderer";
    pc::Machine machine;
    window->poll(machine);
    EXPECT_TRUE(window->pointer_shown());
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    window->poll(machine);
    EXPECT_FALSE(window->pointer_shown()) << "still for a while";
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&motion);
    window->poll(machine);
    EXPECT_TRUE(window->pointer_shown()) << "moved";
    window->toggle_fullscreen();
    SDL_PushEvent(&motion);
    window->poll(machine);
    EXPECT_FALSE(window->pointer_shown()) << "in full screen";
  }
  ::setenv("SDL_RENDER_DRIVER", "software", 1);
  {
    std::unique_ptr<host::Frontend> frontend = open();
    auto* window = dynamic_cast<host::WindowFrontend*>(frontend.get());
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->scales_on_gpu()) << "SDL's software renderer: the CPU scales";
  }
  ::unsetenv("SDL_RENDER_DRIVER");
}

}  // namespace
