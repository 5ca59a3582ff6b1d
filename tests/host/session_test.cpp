// The headless host: key scripts, trace lines, the command line, and the picture written as a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/key_script.h"
#include "host/options.h"
#include "host/session_host.h"
#include "host/trace_writer.h"
#include "library/program.h"
#include "support/error.h"
#include "support/png.h"
#include "video/scr.h"

namespace {

TEST(KeyScript, CharactersBracedNamesAndDoubledBraces) {
  const std::vector<uint16_t> keys = host::parse_key_script("6q{Left}{{{F10}}");
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(pc::Keyboard::key_text(keys[0]), "6");
  EXPECT_EQ(pc::Keyboard::key_text(keys[1]), "q");
  EXPECT_EQ(pc::Keyboard::key_text(keys[2]), std::string("\0\x4B", 2));
  EXPECT_EQ(pc::Keyboard::key_text(keys[3]), "{");
  EXPECT_EQ(pc::Keyboard::key_text(keys[4]), std::string("\0\x44", 2));
  EXPECT_EQ(pc::Keyboard::key_text(keys[5]), "}");
  EXPECT_EQ(keys[0] >> 8, 0x07);  // the scan code of the 6 key
}

TEST(KeyScript, UnknownOrUnclosedNamesAreErrors) {
  EXPECT_THROW(host::parse_key_script("{Lft}"), korvath::Error);
  EXPECT_THROW(host::parse_key_script("6{Left"), korvath::Error);
}

TEST(Trace, QuotesKeyTextsAsValidJson) {
  EXPECT_EQ(host::TraceWriter::quote("6"), "\"6\"");
  EXPECT_EQ(host::TraceWriter::quote(std::string("\0K", 2)), "\"\\u0000K\"");
  EXPECT_EQ(host::TraceWriter::quote("a\"b\\"), "\"a\\\"b\\\\\"");
  EXPECT_EQ(host::TraceWriter::quote("\xE0"), "\"\\u00e0\"");
}

TEST(Trace, AWriteThatFailsIsReportedNotDropped) {
  host::TraceWriter trace("/dev/full");
  try {
    trace.key("6");
    FAIL() << "a full disk took the trace line without a word";
  } catch (const korvath::Error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write the trace file /dev/full (is the disk full?)");
  }
}

TEST(Options, ParsesEveryOptionAndRejectsBadOnes) {
  std::ostringstream out;
  const std::string dir = std::filesystem::temp_directory_path().string();
  const std::optional<host::Options> o = host::parse_options(
      {"--headless", "--dir", dir, "--keys=66", "--trace", "t", "--screenshot", "s.png", "--record", "r.gif",
       "--scale", "3", "--scaling", "integer", "--shot-dir", dir, "--fullscreen", "--fps=0", "--mute"},
      out);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->dir, dir);
  EXPECT_EQ(o->keys, "66");
  EXPECT_EQ(o->scale, 3);
  EXPECT_EQ(o->fps, 0);
  EXPECT_EQ(o->scaling, host::Scaling::kInteger);
  EXPECT_EQ(o->shot_dir, dir);
  EXPECT_EQ(host::parse_options({}, out)->scaling, host::Scaling::kSharp);
  EXPECT_TRUE(o->mute && o->fullscreen);
  EXPECT_EQ(out.str(), "");
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--fps", "ten"}, {"--scale"}, {"--sound"},
                                              {"--keys", "{Lft}"}, {"--dir", "/no/such/folder"},
                                              {"--scaling", "smooth"}, {"--shot-dir", "/no/such/folder"}}) {
    EXPECT_THROW(host::parse_options(bad, out), korvath::UsageError) << bad[0];
  }
}

TEST(HeadlessPicture, PixelsAndPaletteReachThePngAsDrawn) {
  lib::Program prog;
  host::SessionHost session(nullptr, {}, "");
  session.attach(prog.machine);
  lib::ScrInit();
  lib::ScrSetDrawPage(1);
  lib::ScrClear(4);
  lib::ScrPlot(0, 0, 9);
  lib::ScrPlot(319, 199, 10);
  lib::ScrPlot(5, 7, 9);
  prog.machine.vga().dac().set_colour(4, {0, 0, 42});
  prog.machine.vga().dac().set_colour(9, {63, 0, 0});
  prog.machine.vga().dac().set_colour(10, {21, 63, 1});
  lib::ScrSetShowPage(1);
  prog.machine.wait_for_next_frame();
  const std::optional<pc::Frame> picture = prog.machine.last_graphics_picture();
  ASSERT_TRUE(picture);

  const auto path = std::filesystem::temp_directory_path() / ("korvath-picture-" + std::to_string(::getpid()) + ".png");
  support::write_png_rgb(path, 320, 200, host::frame_to_rgb(*picture));
  const support::PngImage png = support::read_png(path);
  std::filesystem::remove(path);
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  auto rgb = [&](int x, int y) {
    const uint8_t* p = &png.pixels[(y * 320 + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(rgb(0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(5, 7), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgb(319, 199), (std::array<int, 3>{85, 255, 4}));
  EXPECT_EQ(rgb(1, 0), (std::array<int, 3>{0, 0, 170}));
  EXPECT_EQ(rgb(6, 7), (std::array<int, 3>{0, 0, 170}));
}

}  // namespace
