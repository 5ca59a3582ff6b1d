// korvath-demo's settings file: read under the command line, written by the window's changes, and
// never losing a line of the player's.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "host/key_bindings.h"
#include "korvath-demo/options.h"
#include "korvath-demo/settings_file.h"
#include "platform/us_keyboard.h"
#include "support/error.h"
#include "tests/scratch_folder_test.h"

namespace {

namespace fs = std::filesystem;

// Each test puts text at one path in the scratch folder, runs the real option parser or settings
// writer on it, and compares the parsed options, the file's whole text or the whole warning text.
// write_file() and file_text() go round the code under test, so a fault in its reading cannot hide
// one in its writing. warnings_ holds what the latest options() call said and nothing older.
class Settings : public ScratchFolderTest {
 protected:
  Settings() : ScratchFolderTest("korvath-settings") {}

  // Naming the path creates nothing: write_file() makes the folder, and a test that skips it
  // leaves that to write_settings().
  fs::path file() const { return dir_ / "korvath" / "korvath-demo.conf"; }

  // Replaces whatever the file held. The stream is a temporary, closed at the end of its
  // statement, so the text is on disk before anything reads it.
  void write_file(const std::string& text) const {
    fs::create_directories(file().parent_path());
    std::ofstream(file()) << text;
  }
  // A missing file reads as an empty string, so it shows up as a failed comparison.
  std::string file_text() const {
    std::ifstream in(file());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A window's options with the settings file, and what they said about it.
  demo::Options options(std::vector<std::string> args) {
    args.insert(args.begin(), {"--settings", file().string()});
    std::ostringstream out;
    warnings_.str("");
    std::optional<demo::Options> o = demo::parse_options(args, out, warnings_);
    // EXPECT, since gtest's ASSERT cannot return from a function that has a value to give; a
    // refused command line fails here and the test goes on with default options.
    EXPECT_TRUE(o);
    return o ? std::move(*o) : demo::Options{};
  }

  std::ostringstream warnings_;
};

// The name must be one that us_key_named() knows, as its result is dereferenced at once.
int place(std::string_view name) { return pc::us_key_named(name)->usb_usage; }

TEST_F(Settings, TheFileSetsTheWindowAndTheCommandLineWins) {
  write_file(
      "# mine\n"
      "window-size = 1000x750\n"
      "window-place = 20,30\n"
      "scaling = integer\n"
      "fullscreen = true\n"
      "fps = 14\n"
      "mute = true\n"
      "volume = 40\n"
      "bind = KeyA=Digit4\n"
      "bind = KeyD=Digit6\n");
  const demo::Options from_file = options({});
  EXPECT_EQ(from_file.window.size, (host::WindowSize{1000, 750}));
  EXPECT_EQ(from_file.window.position, (host::ScreenPoint{20, 30}));
  EXPECT_EQ(from_file.window.scaling, host::Scaling::kInteger);
  EXPECT_TRUE(from_file.window.fullscreen);
  EXPECT_EQ(from_file.run.fps, 14);
  EXPECT_TRUE(from_file.window.mute);
  EXPECT_EQ(from_file.window.volume, 40);
  // Repeated bind lines add up; the second does not replace the first.
  EXPECT_EQ(from_file.window.keys, (host::KeyBindings{{place("KeyA"), place("Digit4")}, {place("KeyD"), place("Digit6")}}));
  EXPECT_EQ(warnings_.str(), "");

  // The same file is still in place, so each value below shows which side won. Both spellings,
  // "--name value" and "--name=value", are used.
  const demo::Options given = options({"--scale", "2", "--scaling=nearest", "--no-fullscreen", "--fps", "35",
                                       "--mute=false", "--volume", "90", "--bind", "KeyW=Digit9"});
  EXPECT_EQ(given.window.scale, 2);
  EXPECT_FALSE(given.window.size) << "--scale gives the size, not the remembered one";
  EXPECT_EQ(given.window.position, (host::ScreenPoint{20, 30})) << "but the window keeps its place";
  EXPECT_EQ(given.window.scaling, host::Scaling::kNearest);
  EXPECT_FALSE(given.window.fullscreen);
  EXPECT_EQ(given.run.fps, 35);
  EXPECT_FALSE(given.window.mute);
  EXPECT_EQ(given.window.volume, 90);
  // The two lists are not merged: KeyA and KeyD from the file are gone although the command line
  // binds neither.
  EXPECT_EQ(given.window.keys, (host::KeyBindings{{place("KeyW"), place("Digit9")}})) << "the command line's keys only";
}

TEST_F(Settings, AHeadlessRunReadsNoSettings) {
  write_file("fps = 35\nscaling = nearest\n");
  std::ostringstream out;
  const std::optional<demo::Options> o = demo::parse_options({"--headless", "--settings", file().string()}, out);
  ASSERT_TRUE(o);
  // Reading the file would give 35 here; 10 is the rate when nothing sets one.
  EXPECT_EQ(o->run.fps, 10);
  EXPECT_FALSE(o->window.changed);
}

TEST_F(Settings, LinesThatCannotBeReadAreLeftOutSayingWhere) {
  write_file(
      "scaling = smooth\n"
      "just words\n"
      "colour = blue\n"
      "scale = 3\n"
      "fps = 7\n"
      "bind = KeyA=Nowhere\n");
  const demo::Options o = options({});
  EXPECT_EQ(o.window.scaling, host::Scaling::kSharp);
  EXPECT_EQ(o.run.fps, 7) << "the good lines still count";
  EXPECT_TRUE(o.window.keys.empty());
  const std::string name = file().string();
  EXPECT_EQ(warnings_.str(),
            "korvath-demo: " + name + ":2: not an entry of the form name = value; the line is left out\n"
            "korvath-demo: " + name + ":1: --scaling: sharp, integer or nearest, not 'smooth'; the line is left out\n"
            "korvath-demo: " + name + ":3: 'colour' is not a setting; the line is left out\n"
            "korvath-demo: " + name + ":4: 'scale' is not a setting; the line is left out\n"
            "korvath-demo: " + name + ":6: --bind: 'Nowhere' in 'KeyA=Nowhere' is not a key's name (KeyA, Digit4, "
            "ArrowLeft, Numpad6, Space, ...); the line is left out\n");
}

// The window's changes go into the file in place: its other lines, the player's own, stay as they were.
TEST_F(Settings, TheWindowsChangesAreWrittenInPlaceKeepingEveryOtherLine) {
  host::WindowSettings window;
  window.size = host::WindowSize{800, 600};
  window.position = host::ScreenPoint{240, 212};
  demo::write_settings(file(), demo::window_entries(window, 10));  // the folder is made
  // Just the size and place were set above; the other values are the defaults, written out as
  // well.
  EXPECT_EQ(file_text(),
            "# korvath-demo's settings, written by the window whenever you change something there and read at\n"
            "# start. Each entry is a command-line option of the same name (--scaling sharp), which wins over it.\n"
            "window-size = 800x600\nwindow-place = 240,212\nscaling = sharp\nfullscreen = false\nfps = 10\n"
            "mute = false\nvolume = 100\n");
  write_file("# mine\nbind = KeyA=Digit4\nscaling = nearest\nodd line\nscaling = integer\nvolume=5\n");
  window.scaling = host::Scaling::kInteger;
  window.fullscreen = true;
  window.volume = 70;
  demo::write_settings(file(), demo::window_entries(window, 35));
  // The first scaling line takes the new value where it stands and the second is dropped;
  // "volume=5" becomes "volume = 70" in its place. Entries the file lacked go at the end, in the
  // order of window_entries(), and a file that already exists gets no heading.
  EXPECT_EQ(file_text(),
            "# mine\nbind = KeyA=Digit4\nscaling = integer\nodd line\nvolume = 70\nwindow-size = 800x600\n"
            "window-place = 240,212\nfullscreen = true\nfps = 35\nmute = false\n");
  // And what was written reads back as it was meant.
  const demo::Options o = options({});
  EXPECT_EQ(o.window.scaling, host::Scaling::kInteger);
  EXPECT_TRUE(o.window.fullscreen);
  EXPECT_EQ(o.run.fps, 35);
  EXPECT_EQ(o.window.volume, 70);
  EXPECT_EQ(o.window.size, (host::WindowSize{800, 600}));
  // "odd line" was kept as the fourth line, so it is still reported on every read.
  EXPECT_EQ(warnings_.str(), "korvath-demo: " + file().string() + ":4: not an entry of the form name = value; the "
                             "line is left out\n");
}

TEST_F(Settings, AWriteFollowsALinkAndReplacesNothingButAFile) {
  const fs::path real = dir_ / "dotfiles" / "korvath.conf";
  fs::create_directories(real.parent_path());
  std::ofstream(real) << "# kept elsewhere\n";
  fs::create_directories(file().parent_path());
  fs::create_symlink(real, file());
  demo::write_settings(file(), {{"fps", "5"}});
  // symlink_status() looks at the link itself; a write that renamed a new file over it would leave
  // a regular file here.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file())));
  // Read through the link, so this is the text of the file it points to.
  EXPECT_EQ(file_text(), "# kept elsewhere\nfps = 5\n");

  // Removes the link, not its target, to make room for a folder of the same name.
  fs::remove(file());
  fs::create_directories(file() / "inside");
  std::ostringstream errors;
  const auto keep = demo::keep_settings_in(file(), errors);
  keep(host::WindowSettings{}, 7);
  // A different rate, so the second call has something new to write and fails again; the message
  // must still come once.
  keep(host::WindowSettings{}, 14);
  EXPECT_TRUE(fs::is_directory(file() / "inside"));
  EXPECT_EQ(errors.str(), "korvath-demo: the window's settings are not kept: cannot write " + file().string() +
                              ": it is a directory\n")
      << "said once";
}

TEST_F(Settings, AFileTheUserMayNotWriteIsNotReplaced) {
  write_file("fps = 1\n");
  // The folder stays writable, so replacing the file by a rename would succeed and show in its
  // text.
  fs::permissions(file(), fs::perms::owner_read);
  // Root passes this check whatever the mode bits say, and the write would then go through.
  if (::access(file().c_str(), W_OK) == 0) GTEST_SKIP() << "running as a user who may write any file";
  std::ostringstream errors;
  const auto keep = demo::keep_settings_in(file(), errors);
  keep(host::WindowSettings{}, 7);
  keep(host::WindowSettings{}, 14);
  EXPECT_EQ(file_text(), "fps = 1\n");
  EXPECT_EQ(errors.str(), "korvath-demo: the window's settings are not kept: cannot write " + file().string() +
                              ": permission denied\n")
      << "said once";
}

TEST_F(Settings, TheFileIsInTheUsersConfigurationFolder) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied before the first setenv(), which may invalidate what getenv() returned; after that the
  // pointers tell only whether each variable was set.
  const std::string config = saved_config ? saved_config : "", home = saved_home ? saved_home : "";
  ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  ::setenv("HOME", "/home/player", 1);
  EXPECT_EQ(demo::default_settings_path(), fs::path("/somewhere/config/korvath/korvath-demo.conf"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(demo::default_settings_path(), fs::path("/home/player/.config/korvath/korvath-demo.conf"));
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  // With neither variable there is no folder to name, and the path is empty.
  EXPECT_EQ(demo::default_settings_path(), fs::path());
  // Both are unset by now, so one that was missing at the start needs nothing. The checks above
  // are EXPECTs, so a failed one still reaches this.
  if (saved_config) ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  if (saved_home) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
