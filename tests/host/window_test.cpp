// The window tested as a person would use it (tests/host/real_window.h): what it shows for the keys,
// its scalings, pause and pace, full screen, and the gamepad.
#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/host/real_window.h"
#include "tests/host/tone.h"

namespace {

using namespace host_test;

// The brightest colour component of a picture outside a rectangle.
int brightest(const Rgb& picture, const host::PictureRect& outside) {
  int most = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (x >= outside.x && x < outside.x + outside.width && y >= outside.y && y < outside.y + outside.height) continue;
      const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 3];
      most = std::max({most, int{p[0]}, int{p[1]}, int{p[2]}});
    }
  }
  return most;
}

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
// of the PC's rows, a wide one and a tall one; on the GPU, and on the CPU as where there is none.
TEST_F(RealWindow, EachScalingModeFillsTheWindowAtEverySize) {
  const Run start = headless("", "start");
  for (const bool on_cpu : {false, true}) {
    cpu_scaling_ = on_cpu;
    for (const host::Scaling scaling : {host::Scaling::kSharp, host::Scaling::kInteger, host::Scaling::kNearest}) {
      const std::string mode = host::scaling_name(scaling);
      SCOPED_TRACE(mode + (on_cpu ? " on the CPU" : " on the GPU"));
      ASSERT_NO_FATAL_FAILURE(start_window({"--scale", "3", "--scaling", mode, "--mute"}));
      wait_until_played(start, "after start-up");
      for (const auto& [width, height] :
           {std::pair{800, 600}, std::pair{700, 300}, std::pair{1100, 900}, std::pair{500, 375}}) {
        resize(width, height);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        expect_window_shows(start.picture, mode + " at " + size, scaling);
        EXPECT_EQ(capture().width, width) << size;
      }
      close_window();
    }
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
  // Shown at half brightness (the fighter has colours well above half of full otherwise), but for the
  // message over it.
  const std::vector<std::string> paused_message{"Paused, any key goes on"};
  EXPECT_LE(brightest(at_pause, message_place(paused_message, 800, 600, host::Scaling::kSharp,
                                              host::MessagePlace::kCorner)), 128);
  EXPECT_EQ(brightest(at_pause, {}), 0xF4) << "the message's text";
  type("key shift+F12");  // the window's own keys work while paused, and do not end the pause
  const Rgb paused_shot = read_written_png(dir_ / "korvath-0001.png");
  EXPECT_EQ(paused_shot.width, 800);
  EXPECT_LE(brightest(paused_shot, {}), 128) << "Shift+F12 saves the picture as the window shows it, dimmed";
  EXPECT_TRUE(wait_for_title("Korvath 2 - paused, any key goes on - screenshot ./korvath-0001.png"));
  const auto resumed = Clock::now();
  type("type 6");  // ends the pause and is not typed
  wait_until_played(thrown, "after the pause");
  expect_window_shows(thrown.picture, "after the pause");
  EXPECT_EQ(events(dir_ / "window.trace", "key"), events(dir_ / "thrown.trace", "key"));

  type("key ctrl+F12");
  EXPECT_TRUE(wait_for_title("Korvath 2 - 14 pages a second"));
  type("key ctrl+F11 ctrl+F11 ctrl+F11");
  EXPECT_TRUE(wait_for_title("Korvath 2 - 5 pages a second"));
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
  // stayed a fifth of a second (14 of the display's frames), against a tenth at the start pace: on a
  // busy machine a page may come up a frame late, and the next on time.
  const size_t last_walk_page = gif.images.size() - 1;
  int walk_centiseconds = 0;
  for (size_t page = last_walk_page - 4; page < last_walk_page; ++page) {
    EXPECT_NEAR(gif.images[page].delay, 20, 2) << "centiseconds on screen of image " << page;
    walk_centiseconds += gif.images[page].delay;
  }
  EXPECT_NEAR(walk_centiseconds, 80, 2);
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
