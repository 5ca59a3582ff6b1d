// The headless host: key scripts, trace lines, the command line, and the picture written as a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <sstream>

#include "demo/demo.h"
#include "korvath-demo/traced_demo.h"
#include "host/key_script.h"
#include "host/runner.h"
#include "korvath-demo/data_check.h"
#include "korvath-demo/options.h"
#include "host/session_host.h"
#include "host/trace_writer.h"
#include "runtime/program.h"
#include "platform/display.h"
#include "support/error.h"
#include "support/png.h"
#include "video/scr.h"

namespace {

TEST(KeyScript, CharactersBracedNamesAndDoubledBraces) {
  // Braces are read from the left: of the three in a row, the first two type one brace and the
  // third opens {F10}. Its closing brace leaves one over, which types itself, so the script makes
  // six keys.
  const std::vector<uint16_t> keys = host::key_script_keystrokes("6q{Left}{{{F10}}");
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(pc::Keyboard::key_text(keys[0]), "6");
  EXPECT_EQ(pc::Keyboard::key_text(keys[1]), "q");
  // An extended key reads as two characters, a zero and its scan code. The length is given because
  // a plain C string would end at the zero.
  EXPECT_EQ(pc::Keyboard::key_text(keys[2]), std::string("\0\x4B", 2));
  EXPECT_EQ(pc::Keyboard::key_text(keys[3]), "{");
  EXPECT_EQ(pc::Keyboard::key_text(keys[4]), std::string("\0\x44", 2));
  EXPECT_EQ(pc::Keyboard::key_text(keys[5]), "}");
  EXPECT_EQ(keys[0] >> 8, 0x07);  // the scan code of the 6 key
}

// One key for each character, however many bytes it takes in UTF-8; names are case-blind.
TEST(KeyScript, OneKeyACharacterAndNamesInAnyCase) {
  EXPECT_EQ(host::key_script_keystrokes("{left}{LEFT}{pgdn}{f1}"), host::key_script_keystrokes("{Left}{Left}{PgDn}{F1}"));
  const host::KeyScript script = host::parse_key_script("{WAIT 3}{Burst}12{/BURST}");
  // The burst counts as one step whatever it holds, so the wait and the burst make two.
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0].frames, 3u);
  EXPECT_EQ(script[1].keys.size(), 2u);
  EXPECT_EQ(host::key_script_keystrokes("\t\r\x1B\b").size(), 4u);  // Tab, Enter, Escape, Backspace
  EXPECT_TRUE(host::parse_key_script("").empty());
}

// A long script read compactly gives every step back in order: keys between waits, bursts of any
// length and keys held and let go, one after the other or apart.
TEST(KeyScript, ALongScriptGivesEveryStepBackInOrder) {
  using Kind = host::KeyStep::Kind;
  std::string text;
  std::vector<host::KeyStep> expected;
  // The expected keystrokes come from the parser itself, so this test checks the order and
  // grouping of steps, not the key codes.
  const uint16_t six = host::key_script_keystrokes("6")[0], four = host::key_script_keystrokes("4")[0];
  const pc::MakeCode left = host::parse_key_script("{down Left}")[0].held;
  uint32_t seed = 5;
  // A small generator with a fixed seed, so every run tests the same script. The product wraps at
  // 32 bits, and the division drops the low bits, which vary least in such a generator. From seed
  // 5 the state becomes 1222621274, which gives 18655, and so 5 for the first draw below 10: a
  // plain 6.
  const auto next = [&seed](uint32_t below) { return (seed = seed * 1103515245 + 12345) / 65536 % below; };
  for (int i = 0; i < 3000; ++i) {
    // Of ten values, 0 is a wait, 1 a burst, 2 a key held or let go, and the other seven are plain
    // keys, odd for 6 and even for 4.
    const uint32_t what = next(10);
    if (what == 0) {
      const uint32_t frames = next(100);
      text += "{wait " + std::to_string(frames) + "}";
      expected.push_back({Kind::kWait, {}, frames});
    } else if (what == 1) {
      host::KeyStep burst{Kind::kBurst, {}, 0};
      text += "{burst}";
      // The length, 0 to 3, is drawn once, and k counts down from it: a length of 3 types 6, 4, 6.
      // A burst of no keys must still come back as a step.
      for (uint32_t k = next(4); k > 0; --k) {
        text += k % 2 ? "6" : "4";
        burst.keys.push_back(k % 2 ? six : four);
      }
      text += "{/burst}";
      expected.push_back(burst);
    } else if (what == 2) {
      // Down and up are drawn independently, so a key may be let go without being held, or held
      // twice; the parser must keep such steps as written.
      const bool down = next(2) == 0;
      text += down ? "{down Left}" : "{up Left}";
      expected.push_back({down ? Kind::kDown : Kind::kUp, {}, 0, left});
    } else {
      text += what % 2 ? "6" : "4";
      expected.push_back({Kind::kKey, {what % 2 ? six : four}, 0});
    }
  }
  const host::KeyScript script = host::parse_key_script(text);
  // The sizes must agree before the loop, which indexes both lists by the same number.
  ASSERT_EQ(script.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const host::KeyStep step = script[i];
    ASSERT_EQ(step.kind, expected[i].kind) << "step " << i;
    ASSERT_EQ(step.keys, expected[i].keys) << "step " << i;
    ASSERT_EQ(step.frames, expected[i].frames) << "step " << i;
    ASSERT_EQ(step.held, expected[i].held) << "step " << i;
  }
}

// A key script refused, and the start of what the refusal says.
struct Refusal {
  std::string script;
  std::string message;
};

// Every case must throw korvath::Error. One that is accepted is reported by its script, and the
// remaining cases still run.
void expect_refused(std::span<const Refusal> cases) {
  for (const Refusal& b : cases) {
    try {
      host::parse_key_script(b.script);
      ADD_FAILURE() << b.script << " was taken";
    } catch (const korvath::Error& e) {
      // With a start position of 0, rfind can match only at the very beginning, so this is a
      // prefix check: a case may give just the start of a long message.
      EXPECT_EQ(std::string(e.what()).rfind(b.message, 0), 0u) << e.what();
    }
  }
}

TEST(KeyScript, WhatNoKeyTypesAndUnknownNamesAreRefusedSayingWhere) {
  // Positions count characters from 1, not bytes, and a braced name counts as one: after {Left}
  // the next character is number 2. A character that cannot be printed is named by its code alone.
  const Refusal bad[] = {
      {"6\u00e9", "the PC keyboard has no key for '\u00e9' (U+00E9), character 2 of the key script"},
      {"{Left}\u65e5q", "the PC keyboard has no key for '\u65e5' (U+65E5), character 2 of the key script"},
      {"66\n", "the PC keyboard has no key for U+000A, character 3 of the key script"},
      {"6\xff", "the key script is not UTF-8: byte 0xFF at character 2"},
      {"{Lft}", "unknown key {Lft} in the key script; did you mean {Left}? (write {{ for a brace)"},
      {"{pgdown}", "unknown key {pgdown} in the key script; did you mean {PgDn}?"},
      {"{wiat 5}", "unknown key {wiat 5} in the key script; did you mean {wait N}?"},
      {"{Jump}", "unknown key {Jump} in the key script (write {{ for a brace)"},
      {"6{Left", "an unclosed { in the key script"},
  };
  expect_refused(bad);
}

TEST(KeyScript, WaitsAndBurstsAreStepsOfTheirOwn) {
  using Kind = host::KeyStep::Kind;
  const host::KeyScript script = host::parse_key_script("6{wait 70}{burst}1{Left}2{/burst}{wait 0}q");
  // The steps are 6, the wait, the burst with its three keys, the wait of no frames, and q. A zero
  // wait is kept as a step.
  ASSERT_EQ(script.size(), 5u);
  EXPECT_EQ(script[0].kind, Kind::kKey);
  EXPECT_EQ(script[1].kind, Kind::kWait);
  EXPECT_EQ(script[1].frames, 70u);
  EXPECT_EQ(script[2].kind, Kind::kBurst);
  EXPECT_EQ(script[2].keys, host::key_script_keystrokes("1{Left}2"));
  EXPECT_EQ(script[3].frames, 0u);
  EXPECT_EQ(script[4].keys, host::key_script_keystrokes("q"));

  // The bounds are inclusive: 42000 frames, ten minutes at 70 a second, is the longest wait, and
  // 42001 is refused. Bursts can neither nest nor contain waits.
  const Refusal bad[] = {
      {"{wait}", "{wait} in the key script: a wait is {wait N} with N frames from 0 to 42000 (70 a second)"},
      {"{wait x}", "{wait x} in the key script: a wait is {wait N}"},
      {"{wait -1}", "{wait -1} in the key script: a wait is {wait N}"},
      {"{wait 42001}", "{wait 42001} in the key script: a wait is {wait N}"},
      {"{burst}12", "a {burst} in the key script has no {/burst}"},
      {"12{/burst}", "{/burst} in the key script with no {burst} before it"},
      {"{burst}1{burst}2{/burst}", "{burst} in the key script inside a burst"},
      {"{burst}1{wait 3}2{/burst}", "a {wait} in the key script inside a burst, whose keys come at once"},
  };
  expect_refused(bad);
  EXPECT_THROW(host::key_script_keystrokes("6{wait 5}6"), korvath::Error);  // typed at once, it has no time
}

// Reads keys until q and notes the PC time at which each came, counted from its first read.
struct KeyTimes {
  std::vector<std::pair<std::string, double>> keys;  // each key and its time in frames
  int operator()() {
    // Taken before the first read, so that a wait at the head of the script is counted too.
    const pc::Nanoseconds start = lib::program().machine.clock().now();
    for (;;) {
      const std::string key = lib::program().machine.read_key_text();
      if (key.empty()) continue;
      const pc::Nanoseconds now = lib::program().machine.clock().now();
      // Nanoseconds into frames: one second, 1e9, comes out as kFramesPerSecond. The difference
      // becomes a double before it is multiplied, so fractions of a frame are kept.
      keys.emplace_back(key, static_cast<double>(now - start) * pc::Display::kFramesPerSecond / 1e9);
      if (key == "q") return 0;
    }
  }
};

TEST(KeyScript, AWaitLetsItsFramesPassFromWhereTheScriptReachedIt) {
  KeyTimes times;
  host::Runner runner({.keys = "{wait 70}a{wait 35}bq"});
  // Passed by reference, so that the run fills this object and not a copy of it.
  EXPECT_EQ(runner.run(std::ref(times)), 0);
  ASSERT_EQ(times.keys.size(), 3u);
  EXPECT_EQ(times.keys[0].first, "a");
  // The waits add up: a comes after 70 frames and b after 70 + 35 = 105. Half a frame of tolerance
  // allows for the time the reads themselves take.
  EXPECT_NEAR(times.keys[0].second, 70, 0.5);
  EXPECT_NEAR(times.keys[1].second, 105, 0.5);
  EXPECT_NEAR(times.keys[2].second, 105, 0.5);  // a plain key comes as soon as the keyboard is empty
}

// 20 keys hammered while a low punch plays: the BIOS buffer keeps 15, and the keyboard beeps for the
// other 5; the demo then plays the 15 it kept, and its own bell is never heard.
TEST(KeyScript, ABurstDuringAMoveFillsTheBufferAndTheKeyboardBeepsForTheRest) {
  // The process number in the name keeps test processes running at the same time from sharing a
  // file.
  const auto trace = std::filesystem::temp_directory_path() / ("korvath-burst-" + std::to_string(::getpid()) + ".jsonl");
  // The short wait lets the demo take the 1 and start its punch before the burst arrives.
  host::Runner runner({.drive_c = KORVATH_DATA, .keys = "1{wait 5}{burst}" + std::string(20, '3') + "{/burst}",
                       .trace = trace.string()});
  // The observer is declared before the demo that holds its address, so it outlives the demo.
  // Status 0 is expected although the script types no q.
  EXPECT_EQ(runner.run([&runner] {
    demo::TraceObserver traced(runner.session().trace());
    return demo::Demo(&traced).run();
  }), 0);
  std::ifstream in(trace);
  std::vector<std::string> keys, bells;
  std::string events, line;
  while (std::getline(in, line)) {
    if (line.rfind(R"({"event":"key")", 0) == 0) keys.push_back(line);
    if (line.rfind(R"({"event":"bell")", 0) == 0) bells.push_back(line);
    // The text before an event's name is 10 characters long, so this takes the first three letters
    // of the name, such as key or bel. Frames are left out, as their number would break up the
    // order being checked.
    if (line.rfind(R"({"event":"frame")", 0) != 0) events += line.substr(10, 3);
  }
  std::filesystem::remove(trace);
  // The 1 that starts the punch and the 15 keys that were buffered.
  ASSERT_EQ(keys.size(), 16u);
  EXPECT_EQ(keys.front(), R"({"event":"key","text":"1"})");
  EXPECT_EQ(keys.back(), R"({"event":"key","text":"3"})");
  EXPECT_EQ(bells, std::vector<std::string>(5, R"({"event":"bell","source":"keyboard"})"));
  // The beeps come while the punch plays, before the demo has read a key of the burst.
  EXPECT_EQ(events.substr(0, 5 * 3 + 6), "key" "bel" "bel" "bel" "bel" "bel" "key");
}

// A trace file is there whole, once its end is written, or not at all.
TEST(Trace, TheProgramsBellAndTheKeyboardsBeepAreToldApartAndExtendedKeysNamed) {
  const auto trace = std::filesystem::temp_directory_path() / ("korvath-bells-" + std::to_string(::getpid()) + ".jsonl");
  {
    // This writer goes out of scope without end() being called, so the bell it was given must
    // leave no file behind.
    host::TraceWriter unfinished(trace.string());
    unfinished.bell(host::BellSource::kProgram);
  }
  EXPECT_FALSE(std::filesystem::exists(trace)) << "a trace without its end";
  {
    host::TraceWriter writer(trace.string());
    writer.bell(host::BellSource::kProgram);
    writer.bell(host::BellSource::kKeyboard);
    // K is 0x4B, the scan code of Left, so this is written by its name.
    writer.key(std::string("\0K", 2));
    writer.key(std::string("\0\x44", 2));
    writer.key(std::string("\0\x01", 2));  // a scan code no key script names
    // The file is read only after this call and the end of the scope, when the writer is done with
    // it.
    writer.end(0);
  }
  std::ifstream in(trace);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(trace);
  EXPECT_EQ(text,
            "{\"event\":\"bell\",\"source\":\"program\"}\n{\"event\":\"bell\",\"source\":\"keyboard\"}\n"
            "{\"event\":\"key\",\"key\":\"Left\"}\n{\"event\":\"key\",\"key\":\"F10\"}\n"
            "{\"event\":\"key\",\"text\":\"\\u0000\\u0001\"}\n{\"event\":\"end\",\"status\":0}\n");
}

TEST(Trace, QuotesKeyTextsAsValidJson) {
  EXPECT_EQ(host::TraceWriter::quote("6"), "\"6\"");
  // JSON allows no raw control characters in a string, so the zero is escaped while the K stays
  // readable.
  EXPECT_EQ(host::TraceWriter::quote(std::string("\0K", 2)), "\"\\u0000K\"");
  EXPECT_EQ(host::TraceWriter::quote("a\"b\\"), "\"a\\\"b\\\\\"");
  // A lone byte above 0x7F would not be valid UTF-8, so it is escaped by its own value.
  EXPECT_EQ(host::TraceWriter::quote("\xE0"), "\"\\u00e0\"");
}

TEST(Trace, AWriteThatFailsIsReportedNotDropped) {
  // On Linux this device can be opened, but every write to it fails as on a full disk.
  host::TraceWriter trace("/dev/full");
  try {
    // The error must come from this very call, not wait for the end of the trace.
    trace.key("6");
    FAIL() << "a full disk took the trace line without a word";
  } catch (const korvath::Error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write /dev/full: the disk is full");
  }
}

// Where no sample data set is to be found (an installed program whose build tree is gone), the warning
// says how to make one.
TEST(DataCheck, WithNoSampleDataTheWarningSaysHowToMakeIt) {
  const auto dir = std::filesystem::temp_directory_path() / ("korvath-no-data-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_EQ(demo::sample_data_location(dir / "not-built"), std::nullopt);
  // The folder only has to exist to be accepted: it is still empty here.
  EXPECT_EQ(demo::sample_data_location(dir), dir);
  const std::vector<std::string> warnings = demo::data_warnings(dir, std::nullopt);
  // Removed before the checks, because a failed ASSERT leaves the test at once. The expected text
  // below needs only the path's name.
  std::filesystem::remove_all(dir);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "no ZELPAL.MCC or frame files in " + dir.string() +
                             ": the demo will show a blank screen; make-sample-data DIR writes the sample data set "
                             "into DIR");
}

TEST(Options, ParsesEveryOptionAndRejectsBadOnes) {
  std::ostringstream out;
  const std::string dir = std::filesystem::temp_directory_path().string();
  // Values are given both after an equals sign and as the next argument, and both forms must work
  // side by side.
  const std::optional<demo::Options> o = demo::parse_options(
      {"--headless", "--dir", dir, "--keys=66", "--trace", "t", "--screenshot", "s.png", "--record", "r.gif",
       "--scale", "3", "--scaling", "integer", "--shot-dir", dir, "--fullscreen", "--fps=0", "--mute"},
      out);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->run.drive_c, dir);
  EXPECT_EQ(o->run.keys, "66");
  EXPECT_EQ(o->window.scale, 3);
  EXPECT_EQ(o->run.fps, 0);
  EXPECT_EQ(o->window.scaling, host::Scaling::kInteger);
  EXPECT_EQ(o->window.shot_dir, dir);
  // Without --scaling the window uses the sharp mode.
  EXPECT_EQ(demo::parse_options({"--headless"}, out)->window.scaling, host::Scaling::kSharp);
  EXPECT_TRUE(o->window.mute && o->window.fullscreen);
  // Parsing ordinary options prints nothing.
  EXPECT_EQ(out.str(), "");
  // In order: a value that is no number, a missing value, an unknown option, a bad key script, a
  // missing folder, an unknown scaling mode and a missing folder for shots. A bad script or folder
  // is thus refused at parsing, before any run.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--fps", "ten"}, {"--scale"}, {"--sound"},
                                              {"--keys", "{Lft}"}, {"--dir", "/no/such/folder"},
                                              {"--scaling", "smooth"}, {"--shot-dir", "/no/such/folder"}}) {
    EXPECT_THROW(demo::parse_options(bad, out), korvath::UsageError) << bad[0];
  }
}

// A script from a file is the file's text, checked as --keys checks its own: a bad one, or one beside
// --keys, is a usage error; a file that is not there is not.
TEST(Options, AKeysFileGivesItsScript) {
  std::ostringstream out;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvath-keys-file-test";
  std::filesystem::create_directories(folder);
  const std::string good = (folder / "good.keys").string(), bad = (folder / "bad.keys").string();
  // The unnamed stream is closed at the end of the statement, so the text is in the file before it
  // is parsed.
  std::ofstream(good) << "66{wait 5}4q";
  std::ofstream(bad) << "6{Lft}";
  const std::optional<demo::Options> o = demo::parse_options({"--keys-file", good}, out);
  ASSERT_TRUE(o);
  // The script is kept as text, its wait still in braces.
  EXPECT_EQ(o->run.keys, "66{wait 5}4q");
  EXPECT_THROW(demo::parse_options({"--keys-file", bad}, out), korvath::UsageError);
  EXPECT_THROW(demo::parse_options({"--keys-file", good, "--keys", "6"}, out), korvath::UsageError);
  try {
    demo::parse_options({"--keys-file", (folder / "none.keys").string()}, out);
    ADD_FAILURE() << "a missing file read";
  } catch (const korvath::UsageError&) {
    ADD_FAILURE() << "a missing file is no usage error";
  } catch (const korvath::Error& e) {
    // The message must name the file that could not be read.
    EXPECT_NE(std::string(e.what()).find("none.keys"), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(folder);
}

TEST(HeadlessPicture, PixelsAndPaletteReachThePngAsDrawn) {
  lib::Program prog;
  host::SessionHost session(nullptr, {}, "");
  session.attach(prog.machine);
  lib::ScrInit();
  // Page 1 is drawn in full and its colours set before it is put on show below.
  lib::ScrSetDrawPage(1);
  lib::ScrClear(4);
  lib::ScrPlot(0, 0, 9);
  lib::ScrPlot(319, 199, 10);
  // The corners catch a picture that is shifted or cut, and a point with x and y unequal catches
  // swapped axes.
  lib::ScrPlot(5, 7, 9);
  // Colour components here run from 0 to 63 and reach the PNG as 0 to 255: 63 becomes 255, 42
  // becomes 170, 21 becomes 85 and 1 becomes 4.
  prog.machine.vga().dac().set_colour(4, {0, 0, 42});
  prog.machine.vga().dac().set_colour(9, {63, 0, 0});
  prog.machine.vga().dac().set_colour(10, {21, 63, 1});
  lib::ScrSetShowPage(1);
  // The picture is taken only once a frame has passed with the page on show.
  prog.machine.wait_for_next_frame();
  const std::optional<pc::Frame> picture = prog.machine.last_graphics_picture();
  ASSERT_TRUE(picture);

  const auto path = std::filesystem::temp_directory_path() / ("korvath-picture-" + std::to_string(::getpid()) + ".png");
  support::write_png_rgb(path, 320, 200, host::frame_to_rgb(*picture));
  const support::PngImage png = support::read_png(path);
  std::filesystem::remove(path);
  // The size is settled first, since the lookup below takes rows of 320 pixels for granted.
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  auto rgb = [&](int x, int y) {
    // The picture was written as RGB but is read back with four bytes a pixel: (5, 7) is pixel 7 *
    // 320 + 5 = 2245, at byte 8980. The fourth byte is not compared.
    const uint8_t* p = &png.pixels[(y * 320 + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(rgb(0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(5, 7), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(319, 199), (std::array<int, 3>{85, 255, 4}));
  // The right-hand neighbours of two plotted points keep the background, so a plot colours one
  // pixel and does not spill over.
  EXPECT_EQ(rgb(1, 0), (std::array<int, 3>{0, 0, 170}));
  EXPECT_EQ(rgb(6, 7), (std::array<int, 3>{0, 0, 170}));
}

}  // namespace
