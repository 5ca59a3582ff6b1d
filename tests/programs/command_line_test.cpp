// Every program's command line as a user meets it: --help and --version on standard output with status
// 0, and a bad option or value named on standard error with status 2, touching no file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include <cstdlib>
#include <optional>
#include <string>

#include "run_program.h"
#include "tests/scratch_folder_test.h"

namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, so that a program that writes where it should not is seen.
class Programs : public ScratchFolderTest {
 protected:
  Programs() : ScratchFolderTest("korvath-programs") {}

  bool dir_is_empty() const { return fs::is_empty(dir_); }
};

struct Program {
  const char* name;
  std::string path;
  std::string help_starts;  // the first words of the summary at the top of --help
};

const Program kPrograms[] = {
    {"korvath-demo", KORVATH_DEMO, "Plays the fighting-game demo"},
    {"mcstool", KORVATH_MCSTOOL, "Converts the library's frame files"},
    {"txtpreview", KORVATH_TXTPREVIEW, "Renders TEXT (UTF-8)"},
    {"make-sample-data", KORVATH_MAKE_SAMPLE_DATA, "Draws the sample fighter"},
    {"font_generator", KORVATH_FONT_GENERATOR, "Build step: reads the glyph files"},
};

TEST_F(Programs, HelpAndVersionGoToStandardOutputWithStatusZero) {
  for (const Program& p : kPrograms) {
    for (const char* help : {"--help", "-h"}) {
      const ProgramRun run = run_program(p.path, {help}, dir_);
      EXPECT_EQ(run.status, 0) << p.name << " " << help;
      EXPECT_EQ(run.out.rfind(p.help_starts, 0), 0u) << p.name << ":\n" << run.out;
      EXPECT_NE(run.out.find(std::string("Usage: ") + p.name + " [options]"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
      EXPECT_EQ(run.err, "");
    }
    const ProgramRun version = run_program(p.path, {"--version"}, dir_);
    EXPECT_EQ(version.status, 0) << p.name;
    EXPECT_EQ(version.out, std::string(p.name) + " " KORVATH_VERSION "\n");
    EXPECT_EQ(version.err, "");
  }
  EXPECT_TRUE(dir_is_empty());  // make-sample-data --help once made a folder named --help
}

TEST_F(Programs, McstoolCommandsHaveTheirOwnHelp) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"info", "--help"}, {"help", "info"}}) {
    const ProgramRun run = run_program(KORVATH_MCSTOOL, args, dir_);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.out.rfind("show the header of each frame in a frame file\nUsage: mcstool info [options] FILE.MCS\n", 0),
              0u)
        << run.out;
  }
  const ProgramRun overview = run_program(KORVATH_MCSTOOL, {"help"}, dir_);
  EXPECT_EQ(overview.status, 0);
  for (const char* command : {"info", "to-png", "from-png", "palette", "screen", "sheet"}) {
    EXPECT_NE(overview.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  }
}

// Both spellings of a value (--opt=value and --opt value) reach the same check.
TEST_F(Programs, BadOptionsAndValuesAreNamedWithStatusTwo) {
  const struct {
    std::string path;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {KORVATH_DEMO, {"--sound"}, "korvath-demo: unknown option --sound"},
      {KORVATH_DEMO, {"--fps=ten"}, "korvath-demo: --fps: a whole number from 0 to 1000, not 'ten'"},
      {KORVATH_DEMO, {"--scale", "17"}, "korvath-demo: --scale: a whole number from 1 to 16, not '17'"},
      {KORVATH_DEMO, {"--keys", "6{Lft}"}, "korvath-demo: --keys: unknown key {Lft}"},
      {KORVATH_DEMO, {"--dir"}, "korvath-demo: --dir needs a value"},
      {KORVATH_DEMO, {"--mute=loud"}, "korvath-demo: --mute is a switch, given alone (or =true, =false), not 'loud'"},
      {KORVATH_MCSTOOL, {"--frame", "2"}, "mcstool: unknown option --frame"},
      {KORVATH_MCSTOOL, {"to-png", "A.MCS", "B.png", "--frame=x"}, "mcstool: --frame: a whole number from 0 to 4095"},
      {KORVATH_MCSTOOL, {"info"}, "mcstool: FILE.MCS is required"},
      {KORVATH_TXTPREVIEW, {"--size", "2", "hi", "out.png"}, "txtpreview: unknown option --size"},
      {KORVATH_TXTPREVIEW, {"--scale=0", "hi", "out.png"}, "txtpreview: --scale: a whole number from 1 to 16, not '0'"},
      {KORVATH_TXTPREVIEW, {"--fg", "1,2,300", "hi", "out.png"}, "txtpreview: --fg: takes R,G,B, each a whole number"},
      {KORVATH_MAKE_SAMPLE_DATA, {"--into", "data"}, "make-sample-data: unknown option --into"},
      {KORVATH_MAKE_SAMPLE_DATA, {}, "make-sample-data: DIR is required"},
      {KORVATH_MAKE_SAMPLE_DATA, {"a", "b"}, "make-sample-data: unexpected argument 'b'"},
      {KORVATH_FONT_GENERATOR, {"glyphs"}, "font_generator: OUT.cpp is required"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = run_program(c.path, c.args, dir_);
    const std::string program = c.message.substr(0, c.message.find(':'));
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\nTry '" + program + " --help' for more information.\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
  EXPECT_TRUE(dir_is_empty());
}

TEST_F(Programs, AFailureIsStatusOneWithItsOwnMessageAndNoUsageHint) {
  const ProgramRun run = run_program(KORVATH_MCSTOOL, {"info", "MISSING.MCS"}, dir_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "mcstool: MISSING.MCS: no such file\n");
}

// A device, a pipe and a file of 3 GiB are each refused before they are read: one line, and no more
// memory than a run on a small file takes.
TEST_F(Programs, OddInputsAreRefusedBeforeTheyAreRead) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  { std::ofstream(dir_ / "BIG.SCR"); }
  fs::resize_file(dir_ / "BIG.SCR", uint64_t{3} << 30);
  const ProgramRun small = run_program(KORVATH_MCSTOOL, {"info", KORVATH_DATA "/ZDSTAND.MCS"}, dir_);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"info", "/dev/zero"}, "mcstool: /dev/zero is a device, not a file\n"},
      {{"screen", "pipe.png", "out.scr"}, "mcstool: pipe.png is a pipe, not a file\n"},
      {{"screen", "BIG.SCR", "out.png"},
       "mcstool: BIG.SCR is 3221225472 bytes; a raw screen file or PCX picture has at most 128897\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = run_program(KORVATH_MCSTOOL, c.args, dir_);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_LE(run.peak_kib, small.peak_kib + 8192) << c.message;
  }
}

TEST_F(Programs, CountsReadInCorrectEnglish) {
  const ProgramRun one = run_program(KORVATH_TXTPREVIEW, {"a\u2603b", "one.png"}, dir_);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "txtpreview: 1 character has no glyph in the built-in fonts and shows as a solid square\n");
  const ProgramRun two = run_program(KORVATH_TXTPREVIEW, {"\u2603\u2603", "two.png"}, dir_);
  EXPECT_EQ(two.err, "txtpreview: 2 characters have no glyph in the built-in fonts and show as a solid square\n");
  const ProgramRun info = run_program(KORVATH_MCSTOOL, {"info", KORVATH_DATA "/ZDSTAND.MCS"}, dir_);
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find(" bytes, 1 frame\n"), std::string::npos) << info.out;
}

TEST_F(Programs, StandardOutputThatCannotBeWrittenIsAFailure) {
  for (const std::string& program : {std::string(KORVATH_MCSTOOL), std::string(KORVATH_DEMO)}) {
    const ProgramRun run = run_program(program, {"--help"}, dir_, "/dev/full");
    EXPECT_EQ(run.status, 1) << program;
    EXPECT_NE(run.err.find(": cannot write to standard output\n"), std::string::npos) << run.err;
  }
}

// The warning comes before the PC starts and changes nothing the PC does: it still creates the empty
// palette and frame file its DOS open asks for, and the run ends as before.
TEST_F(Programs, TheDemoWarnsWhenTheMountedFolderLacksItsData) {
  const std::string tail = ": the demo will show a blank screen; the sample data is in " KORVATH_DATA "\n";
  const struct {
    std::vector<std::string> files;
    std::string warning;
  } cases[] = {
      {{}, "korvath-demo: no ZELPAL.MCC or frame files in empty" + tail},
      {{"zelpal.mcc"}, "korvath-demo: no frame files in empty" + tail},
      {{"ZDSTAND.MCS"}, "korvath-demo: no ZELPAL.MCC in empty" + tail},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_ / "empty");
    fs::create_directory(dir_ / "empty");
    for (const std::string& name : c.files) std::ofstream(dir_ / "empty" / name).put('\0');
    const ProgramRun run = run_program(KORVATH_DEMO, {"--headless", "--dir", "empty", "--keys", "q"}, dir_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.warning);
    EXPECT_TRUE(fs::exists(dir_ / "empty" / "ZELPAL.MCC") || fs::exists(dir_ / "empty" / "zelpal.mcc"));
  }
  const ProgramRun with_data = run_program(KORVATH_DEMO, {"--headless", "--dir", KORVATH_DATA, "--keys", "q"}, dir_);
  EXPECT_EQ(with_data.status, 0);
  EXPECT_EQ(with_data.err, "");
}

// Where no display is named, the window's absence is told in our own words only: the display
// libraries SDL tries on the way (a display server missing its runtime directory) say nothing of theirs.
TEST_F(Programs, WithNoDisplayOnlyOurReasonIsSaid) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  } saved[] = {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"XDG_RUNTIME_DIR", {}}};
  for (Saved& s : saved) {
    if (const char* value = std::getenv(s.name)) s.value = value;
    ::unsetenv(s.name);
  }
  const ProgramRun check = run_program(KORVATH_DEMO, {"--check-window"}, dir_);
  const ProgramRun run = run_program(KORVATH_DEMO, {"--dir", KORVATH_DATA, "--keys", "q"}, dir_);
  for (const Saved& s : saved) {
    if (s.value) ::setenv(s.name, s.value->c_str(), 1);
  }
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out.rfind("No window can open here: ", 0), 0u) << check.out;
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "korvath-demo: no window could be opened, so this run is headless\n");
}

}  // namespace
