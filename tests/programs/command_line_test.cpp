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

  // Looks at direct entries of the folder only, which is enough: a stray file or a stray
  // subfolder, even an empty one, makes it false. The programs get relative names resolved in
  // dir_, so whatever they write by such a name lands where this sees it.
  bool dir_is_empty() const { return fs::is_empty(dir_); }
};

// The name is what the program must call itself: the expected usage and version lines are built
// from it, whatever the executable at path is called.
struct Program {
  const char* name;
  std::string path;
  std::string help_starts;  // the first words of the summary at the top of --help
};

// The help and version test walks this table, so a program added here is held to the same wording
// with no further code. The paths come from macros that have to be string literals.
const Program kPrograms[] = {
    {"korvath-demo", KORVATH_DEMO, "Plays the fighting-game demo"},
    {"mcstool", KORVATH_MCSTOOL, "Converts the library's frame files"},
    {"txtpreview", KORVATH_TXTPREVIEW, "Renders TEXT (UTF-8)"},
    {"make-sample-data", KORVATH_MAKE_SAMPLE_DATA, "Draws the sample fighter"},
    {"font_generator", KORVATH_FONT_GENERATOR, "Build step: reads the glyph files"},
    {"example_drawing", KORVATH_EXAMPLE_DRAWING, "Draws lines, outlines"},
    {"example_picture_viewer", KORVATH_EXAMPLE_VIEWER, "Shows NAME, a PCX picture"},
    {"example_fighter_keys", KORVATH_EXAMPLE_FIGHTER, "The sample fighter from DATA-DIR"},
};

// Three runs for each program, all in the one folder. Standard error has to stay empty each time,
// so that help can be piped without loss or noise.
TEST_F(Programs, HelpAndVersionGoToStandardOutputWithStatusZero) {
  for (const Program& p : kPrograms) {
    for (const char* help : {"--help", "-h"}) {
      const ProgramRun run = run_program(p.path, {help}, dir_);
      EXPECT_EQ(run.status, 0) << p.name << " " << help;
      // rfind with position 0 can match only at the very start, so a result of 0 means "begins
      // with". If the words stand further on, the result is npos and the check fails.
      EXPECT_EQ(run.out.rfind(p.help_starts, 0), 0u) << p.name << ":\n" << run.out;
      EXPECT_NE(run.out.find(std::string("Usage: ") + p.name + " [options]"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
      EXPECT_EQ(run.err, "");
    }
    const ProgramRun version = run_program(p.path, {"--version"}, dir_);
    EXPECT_EQ(version.status, 0) << p.name;
    // An exact match, so a second line or a missing newline fails. The literals around
    // KORVATH_VERSION are joined by the preprocessor's output rules for adjacent strings; the
    // std::string in front is needed because two char pointers cannot be added.
    EXPECT_EQ(version.out, std::string(p.name) + " " KORVATH_VERSION "\n");
    EXPECT_EQ(version.err, "");
  }
  // Checked once, after the last program, so a failure here does not tell which of the runs left
  // something behind.
  EXPECT_TRUE(dir_is_empty());  // make-sample-data --help once made a folder named --help
}

TEST_F(Programs, McstoolCommandsHaveTheirOwnHelp) {
  // help is a command like the others, so it has to be able to describe itself.
  const ProgramRun help_of_help = run_program(KORVATH_MCSTOOL, {"help", "help"}, dir_);
  EXPECT_EQ(help_of_help.status, 0);
  EXPECT_EQ(help_of_help.out.rfind("describe mcstool, or one of its commands\nUsage: mcstool help", 0), 0u)
      << help_of_help.out;
  // Two ways to ask for the same page, held to the same text below. Only the first list names its
  // type: the loop deduces the element type from it, and the bare braces after it convert to that.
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
    // The line break and two spaces before the name, and the space after it, tie the match to an
    // entry in the command list. A word in running text, such as "information" for info, does not
    // count.
    EXPECT_NE(overview.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  }
}

// Both spellings of a value (--opt=value and --opt value) reach the same check. An unknown option is
// named before an argument that is missing; the pointer is to the --help that explains the fault.
TEST_F(Programs, BadOptionsAndValuesAreNamedWithStatusTwo) {
  // Each message is the beginning of what standard error must hold, so a row may stop before the
  // end of a long sentence. It has to start with the program's name and a colon, because the loop
  // reads the name back out of it.
  const struct {
    std::string path;
    std::vector<std::string> args;
    std::string message;
    std::string help = "";  // the --help pointed at; empty: the program's own
  } cases[] = {
      {KORVATH_DEMO, {"--sound"}, "korvath-demo: unknown option --sound"},
      {KORVATH_DEMO, {"--fps=ten"}, "korvath-demo: --fps: a whole number from 0 to 1000, not 'ten'"},
      {KORVATH_DEMO, {"--scale", "17"}, "korvath-demo: --scale: a whole number from 1 to 16, not '17'"},
      {KORVATH_DEMO, {"--keys", "6{Lft}"}, "korvath-demo: --keys: unknown key {Lft} in the key script; did you mean {Left}?"},
      {KORVATH_DEMO, {"--keys", "\u65e5"}, "korvath-demo: --keys: the PC keyboard has no key for '\u65e5' (U+65E5)"},
      {KORVATH_DEMO, {"--dir"}, "korvath-demo: --dir needs a value"},
      {KORVATH_DEMO, {"--mute=loud"}, "korvath-demo: --mute is a switch, given alone (or =true, =false), not 'loud'"},
      {KORVATH_DEMO, {"--fps", "2", "--fps=3"}, "korvath-demo: --fps is given more than once"},
      {KORVATH_DEMO, {"--headless", "--headless"}, "korvath-demo: --headless is given more than once"},
      {KORVATH_DEMO, {"--", "x"}, "korvath-demo: unexpected argument 'x'"},
      {KORVATH_MCSTOOL, {"--frame", "2"}, "mcstool: unknown option --frame"},
      {KORVATH_MCSTOOL, {"to-png", "A.MCS", "B.png", "--frame=x"}, "mcstool: --frame: a whole number from 0 to 4095",
       "mcstool to-png"},
      {KORVATH_MCSTOOL, {"info"}, "mcstool: FILE.MCS is required", "mcstool info"},
      {KORVATH_MCSTOOL, {"info", "--x"}, "mcstool: unknown option --x", "mcstool info"},
      {KORVATH_MCSTOOL, {"info", "--version"}, "mcstool: unknown option --version", "mcstool info"},
      {KORVATH_MCSTOOL, {"--", "info", "A.MCS", "B"}, "mcstool: unexpected argument 'B'", "mcstool info"},
      {KORVATH_MCSTOOL, {"from-png", "a.png", "b.MCS", "--offset", "1"}, "mcstool: --offset: takes X,Y, not '1'",
       "mcstool from-png"},
      {KORVATH_MCSTOOL, {"help", "frob"}, "mcstool: no command 'frob'", "mcstool help"},
      {KORVATH_TXTPREVIEW, {"--size", "2", "hi", "out.png"}, "txtpreview: unknown option --size"},
      {KORVATH_TXTPREVIEW, {"--no-such-option"}, "txtpreview: unknown option --no-such-option"},
      {KORVATH_TXTPREVIEW, {"--scale=0", "hi", "out.png"}, "txtpreview: --scale: a whole number from 1 to 16, not '0'"},
      {KORVATH_TXTPREVIEW, {"--scale", "2", "--scale", "3", "hi", "out.png"}, "txtpreview: --scale is given more than once"},
      {KORVATH_TXTPREVIEW, {"--fg", "1,2,300", "hi", "out.png"}, "txtpreview: --fg: takes R,G,B, each a whole number"},
      {KORVATH_MAKE_SAMPLE_DATA, {"--into", "data"}, "make-sample-data: unknown option --into"},
      {KORVATH_MAKE_SAMPLE_DATA, {"--x"}, "make-sample-data: unknown option --x"},
      {KORVATH_MAKE_SAMPLE_DATA, {}, "make-sample-data: DIR is required"},
      {KORVATH_MAKE_SAMPLE_DATA, {"a", "b"}, "make-sample-data: unexpected argument 'b'"},
      {KORVATH_FONT_GENERATOR, {"glyphs"}, "font_generator: OUT.cpp is required"},
      {KORVATH_FONT_GENERATOR, {"--x"}, "font_generator: unknown option --x"},
      {KORVATH_EXAMPLE_DRAWING, {"--x", "out.png"}, "example_drawing: unknown option --x"},
      {KORVATH_EXAMPLE_DRAWING, {}, "example_drawing: OUT.png is required"},
      {KORVATH_EXAMPLE_VIEWER, {"a", "b", "c", "d", "e"}, "example_picture_viewer: unexpected argument 'e'"},
      {KORVATH_EXAMPLE_FIGHTER, {"data"}, "example_fighter_keys: OUT.png is required"},
      {KORVATH_EXAMPLE_FIGHTER, {"data", "o.png", "--keys"}, "example_fighter_keys: --keys needs a value"},
      {KORVATH_EXAMPLE_FIGHTER, {"data", "o.png", "--keys", "{Lft}"}, "example_fighter_keys: --keys: unknown key {Lft}"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = run_program(c.path, c.args, dir_);
    // Takes what stands before the first colon: "mcstool: FILE.MCS is required" gives "mcstool".
    // With a help of "mcstool info" in that row, the hint looked for is "Try 'mcstool info
    // --help'"; a row without one falls back to "mcstool".
    const std::string program = c.message.substr(0, c.message.find(':'));
    const std::string help = c.help.empty() ? program : c.help;
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    // The leading line break makes the hint a line of its own after the message, and it must be
    // complete up to its full stop.
    EXPECT_NE(run.err.find("\nTry '" + help + " --help' for more information.\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
  // Several rows give a usable output name beside the fault, such as out.png, or a and b for
  // make-sample-data. An empty folder shows that the whole command line is checked before anything
  // is created.
  EXPECT_TRUE(dir_is_empty());
}

// "--keys=" is the empty script, as "--keys ''" is, and takes nothing after it for its value.
TEST_F(Programs, AnEmptyValueMayBeGivenAfterTheEqualsSign) {
  for (const std::vector<std::string>& keys : {std::vector<std::string>{"--keys="}, {"--keys", ""}}) {
    std::vector<std::string> args = keys;
    // The other options follow the keys on purpose: if "--keys=" took the next argument as its
    // value, it would swallow --headless.
    args.insert(args.end(), {"--headless", "--dir", KORVATH_DATA, "--trace", "run.jsonl"});
    const ProgramRun run = run_program(KORVATH_DEMO, args, dir_);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string trace = read_whole(dir_ / "run.jsonl");
    EXPECT_EQ(trace.find("\"event\":\"key\""), std::string::npos) << trace;
    // Without this check the one before it would also pass on an empty or cut-off trace, which
    // holds no key event either.
    EXPECT_NE(trace.find("\"event\":\"end\""), std::string::npos) << trace;
  }
}

TEST_F(Programs, AFailureIsStatusOneWithItsOwnMessageAndNoUsageHint) {
  const ProgramRun run = run_program(KORVATH_MCSTOOL, {"info", "MISSING.MCS"}, dir_);
  EXPECT_EQ(run.status, 1);
  // The command line is well formed here and only the work fails, hence 1 and not 2. Comparing the
  // whole text also rules out a "Try ... --help" line after the message.
  EXPECT_EQ(run.err, "mcstool: cannot read MISSING.MCS: there is no such file\n");
}

// A failure names the file and says why, in the same words whichever program and call it was.
TEST_F(Programs, FailuresSayWhereAndWhyInOneStyle) {
  fs::create_directory(dir_ / "folder");
  // An ordinary file, so that "file/data" below has a part in its path that is not a folder.
  std::ofstream(dir_ / "file") << "x";
  struct Case {
    std::string path;
    std::vector<std::string> args;
    std::string message;
  };
  // A vector and not an array, since the permission cases are added only when they can be tested.
  std::vector<Case> cases = {
      {KORVATH_MCSTOOL, {"info", "nowhere/A.MCS"}, "mcstool: cannot read nowhere/A.MCS: there is no folder nowhere\n"},
      {KORVATH_MCSTOOL, {"info", "folder"}, "mcstool: cannot read folder: it is a directory\n"},
      {KORVATH_MCSTOOL, {"palette", "folder", "out.png"}, "mcstool: cannot read folder: it is a directory\n"},
      {KORVATH_MCSTOOL, {"sheet", "gone", "out.png"}, "mcstool: cannot list gone: there is no such folder\n"},
      {KORVATH_TXTPREVIEW, {"hi", "folder"}, "txtpreview: cannot write folder: it is a directory\n"},
      {KORVATH_TXTPREVIEW, {"hi", "nowhere/hi.png"}, "txtpreview: cannot write nowhere/hi.png: there is no folder nowhere\n"},
      {KORVATH_MAKE_SAMPLE_DATA, {"file/data"}, "make-sample-data: cannot make the folder file/data: a part of its path is "
                                                "not a folder\n"},
      {KORVATH_DEMO, {"--headless", "--dir", KORVATH_DATA, "--keys", "q", "--screenshot", "folder"},
       "korvath-demo: cannot write folder: it is a directory\n"},
  };
  // Permissions hold for everyone but root: a folder that cannot be searched (its files cannot be
  // reached), one that cannot be listed, a file that cannot be read.
  if (::geteuid() != 0) {
    fs::create_directory(dir_ / "unsearchable");
    // The files go in while the folders still have their normal rights; once the search right is
    // gone, nothing could be created inside.
    std::ofstream(dir_ / "unsearchable" / "A.MCS") << "x";
    fs::create_directory(dir_ / "unlistable");
    std::ofstream(dir_ / "unreadable.png") << "x";
    fs::permissions(dir_ / "unreadable.png", fs::perms::none);
    // 0600 leaves read and write without search: names could be listed, but A.MCS cannot be
    // reached.
    fs::permissions(dir_ / "unsearchable", fs::perms(0600));
    // 0300 is the reverse: entries can be reached by name, but the folder cannot be read to list
    // them.
    fs::permissions(dir_ / "unlistable", fs::perms(0300));
    cases.push_back({KORVATH_MCSTOOL, {"info", "unsearchable/A.MCS"},
                     "mcstool: cannot read unsearchable/A.MCS: permission denied\n"});
    cases.push_back({KORVATH_MCSTOOL, {"from-png", "unreadable.png", "B.MCS"},
                     "mcstool: cannot read unreadable.png: permission denied\n"});
    cases.push_back({KORVATH_MCSTOOL, {"sheet", "unlistable", "out.png"},
                     "mcstool: cannot list unlistable: permission denied\n"});
    cases.push_back({KORVATH_MAKE_SAMPLE_DATA, {"unsearchable/data"},
                     "make-sample-data: cannot make the folder unsearchable/data: permission denied\n"});
  }
  // EXPECT and not ASSERT, so that a failed case does not leave the test before the rights are
  // given back below.
  for (const Case& c : cases) {
    const ProgramRun run = run_program(c.path, c.args, dir_);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, c.message);
  }
  // As root these folders were never made, so the error code overload is used: it reports the
  // missing folder in ignored instead of throwing. unreadable.png needs no such step, because
  // deleting a file depends on the rights of its folder, not on its own.
  for (const char* folder : {"unsearchable", "unlistable"}) {
    std::error_code ignored;
    fs::permissions(dir_ / folder, fs::perms(0700), ignored);  // so that the folder can be cleaned up
  }
}

// A device, a pipe and a file of 3 GiB are each refused before they are read: one line, and no more
// memory than a run on a small file takes.
TEST_F(Programs, OddInputsAreRefusedBeforeTheyAreRead) {
  // Nothing ever writes to this pipe, so a program that opened it for reading in the ordinary way
  // would wait forever. The test stops at once if the pipe cannot be made, since its case would
  // then meet a different error.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  { std::ofstream(dir_ / "BIG.SCR"); }
  // Sets the length without writing the bytes, which on most file systems takes hardly any disk
  // space. The 64-bit type is needed: 3 << 30 is 3221225472, too large for a 32-bit int, and is
  // the size the message must quote.
  fs::resize_file(dir_ / "BIG.SCR", uint64_t{3} << 30);
  // The yardstick for memory: what the program needs for itself and its libraries differs between
  // builds, so the limit is set relative to a small run.
  const ProgramRun small = run_program(KORVATH_MCSTOOL, {"info", KORVATH_DATA "/ZDSTAND.MCS"}, dir_);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"info", "/dev/zero"}, "mcstool: cannot read /dev/zero: it is a device\n"},
      {{"screen", "pipe.png", "out.scr"}, "mcstool: cannot read pipe.png: it is a pipe\n"},
      {{"screen", "BIG.SCR", "out.png"},
       "mcstool: BIG.SCR is 3221225472 bytes; a raw screen file or PCX picture has at most 128897\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = run_program(KORVATH_MCSTOOL, c.args, dir_);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, c.message);
    // The allowance is 8192 KiB, or 8 MiB. Loading the big file would add 3145728 KiB, far beyond
    // any variation between runs.
    EXPECT_LE(run.peak_kib, small.peak_kib + 8192) << c.message;
  }
}

TEST_F(Programs, CountsReadInCorrectEnglish) {
  const ProgramRun one = run_program(KORVATH_TXTPREVIEW, {"a\u2603b", "one.png"}, dir_);
  // A missing glyph is only a warning: the picture is still drawn, and the status stays 0.
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "txtpreview: 1 character has no glyph in the built-in fonts and shows as a solid square\n");
  const ProgramRun two = run_program(KORVATH_TXTPREVIEW, {"\u2603\u2603", "two.png"}, dir_);
  // The same character twice counts as 2, so the number is of places in the text, not of different
  // characters.
  EXPECT_EQ(two.err, "txtpreview: 2 characters have no glyph in the built-in fonts and show as a solid square\n");
  const ProgramRun info = run_program(KORVATH_MCSTOOL, {"info", KORVATH_DATA "/ZDSTAND.MCS"}, dir_);
  EXPECT_EQ(info.status, 0);
  // The line break right after "frame" is what excludes "1 frames".
  EXPECT_NE(info.out.find(" bytes, 1 frame\n"), std::string::npos) << info.out;
}

TEST_F(Programs, StandardOutputThatCannotBeWrittenIsAFailure) {
  for (const std::string& program : {std::string(KORVATH_MCSTOOL), std::string(KORVATH_DEMO)}) {
    // Every write to /dev/full fails as if the disk were full. Output is usually buffered, so a
    // program may learn of it only when it flushes, and has to check there too before it reports
    // success.
    const ProgramRun run = run_program(program, {"--help"}, dir_, "/dev/full");
    EXPECT_EQ(run.status, 1) << program;
    EXPECT_NE(run.err.find(": cannot write to standard output\n"), std::string::npos) << run.err;
  }
}

// The warnings come before the PC starts and change nothing the PC does: it still creates the empty
// palette and frame file its DOS open asks for, and the run ends as before.
TEST_F(Programs, TheDemoWarnsWhenTheMountedFolderLacksItsDataOrHoldsItDamaged) {
  const std::string tail = ": the demo will show a blank screen; the sample data is in " KORVATH_DATA "\n";
  const std::string good_palette = read_whole(fs::path(KORVATH_DATA) / "ZELPAL.MCC");
  const std::string good_frame = read_whole(fs::path(KORVATH_DATA) / "ZDSTAND.MCS");
  std::string bright_palette = good_palette;
  // One above the highest 6-bit value, 63, in a copy, so that good_palette stays usable for the
  // other cases. The message counts bytes from 0, as the index does.
  bright_palette[5] = 64;
  const struct {
    // Bytes are held as std::string with its length, so zero bytes survive. The one-byte palette
    // is built with a count because a plain "\0" literal would convert to an empty string.
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::string warnings;
  } cases[] = {
      {{}, "korvath-demo: no ZELPAL.MCC or frame files in data" + tail},
      {{{"zelpal.mcc", good_palette}}, "korvath-demo: no frame files in data" + tail},
      {{{"ZDSTAND.MCS", good_frame}}, "korvath-demo: no ZELPAL.MCC in data" + tail},
      {{{"ZELPAL.MCC", std::string(1, '\0')}, {"ZDSTAND.MCS", good_frame}},
       "korvath-demo: data/ZELPAL.MCC is not a palette file: it has 1 byte, not the 768 of a palette file\n"},
      {{{"ZELPAL.MCC", bright_palette}, {"ZDSTAND.MCS", good_frame}},
       "korvath-demo: data/ZELPAL.MCC is not a palette file: byte 5 is 64, above the 6-bit range 0 to 63\n"},
      {{{"ZELPAL.MCC", good_palette}, {"ZDSTAND.MCS", good_frame.substr(0, 20)}},
       "korvath-demo: data/ZDSTAND.MCS is not a valid frame file: the prefix announces a body of"},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh folder, because the demo itself creates files it does not find:
    // leftovers of one run would change the warnings of the next.
    fs::remove_all(dir_ / "data");
    fs::create_directory(dir_ / "data");
    for (const auto& [name, bytes] : c.files) std::ofstream(dir_ / "data" / name, std::ios::binary) << bytes;
    const ProgramRun run = run_program(KORVATH_DEMO, {"--headless", "--dir", "data", "--keys", "q"}, dir_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind(c.warnings, 0), 0u) << run.err;
    // Both spellings are accepted because one case supplies the palette in lower case. In the
    // cases without a palette, the file can only have come from the run itself.
    EXPECT_TRUE(fs::exists(dir_ / "data" / "ZELPAL.MCC") || fs::exists(dir_ / "data" / "zelpal.mcc"));
  }
  // A palette that cannot be read (a directory, whatever the user's rights) is named with the reason.
  fs::remove_all(dir_ / "data");
  // Makes data again and, inside it, a directory bearing the palette's name. Unlike a file without
  // read rights, this cannot be read even by root, so the case needs no check of the user.
  fs::create_directories(dir_ / "data" / "ZELPAL.MCC");
  std::ofstream(dir_ / "data" / "ZDSTAND.MCS", std::ios::binary) << good_frame;
  const ProgramRun unreadable = run_program(KORVATH_DEMO, {"--headless", "--dir", "data", "--keys", "q"}, dir_);
  EXPECT_EQ(unreadable.err, "korvath-demo: cannot read data/ZELPAL.MCC: it is a directory\n");

  // The counterpart to the cases above: with the complete sample data nothing at all may be said.
  const ProgramRun with_data = run_program(KORVATH_DEMO, {"--headless", "--dir", KORVATH_DATA, "--keys", "q"}, dir_);
  EXPECT_EQ(with_data.status, 0);
  EXPECT_EQ(with_data.err, "");
}

// Where no display is named, the window's absence is told in our own words only: the display
// libraries SDL tries on the way (a display server missing its runtime directory) say nothing of theirs.
TEST_F(Programs, WithNoDisplayOnlyOurReasonIsSaid) {
  // The optional tells a variable that was unset from one set to an empty string, so that each can
  // be put back as it was.
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  } saved[] = {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"XDG_RUNTIME_DIR", {}}};
  for (Saved& s : saved) {
    // The text is copied before unsetenv, since the pointer from getenv need not stay valid once
    // the environment changes.
    if (const char* value = std::getenv(s.name)) s.value = value;
    ::unsetenv(s.name);
  }
  // Both runs have to come between the unsetting and the restoring, as the programs take their
  // environment from this process. The results are judged only afterwards, with the variables back
  // in place for later tests.
  const ProgramRun check = run_program(KORVATH_DEMO, {"--check-window"}, dir_);
  const ProgramRun run = run_program(KORVATH_DEMO, {"--dir", KORVATH_DATA, "--keys", "q"}, dir_);
  for (const Saved& s : saved) {
    // The last argument, 1, allows overwriting. A variable that was not set before is left unset.
    if (s.value) ::setenv(s.name, s.value->c_str(), 1);
  }
  // Here the missing window is the answer to the question asked, so it goes to standard output,
  // with status 1.
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out.rfind("No window can open here: ", 0), 0u) << check.out;
  EXPECT_EQ(check.err, "");
  // An ordinary run carries on without the window and succeeds. The exact match on standard error
  // below is what catches a stray line from a display library.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "korvath-demo: no window could be opened, so this run is headless\n");
}

}  // namespace
