// The keyboard and the picture on screen, as our helpers give them to a program.
#include "helpers/helpers.h"

#include <gtest/gtest.h>

#include "runtime/program.h"
#include "video/scr.h"

namespace {

TEST(Helpers, ReadKeyGivesEachTypedKeyOnce) {
  lib::Program program;
  program.machine.type_key(0x1E61);  // a
  program.machine.type_key(0x4B00);  // Left, without a character
  EXPECT_EQ(lib::read_key(), "a");
  EXPECT_EQ(lib::read_key(), std::string("\0K", 2));
}

TEST(Helpers, WaitFramesLetsThatManyFramesBegin) {
  lib::Program program;
  program.machine.wait_for_next_frame();
  const pc::Frame before = program.machine.picture();
  lib::wait_frames(35);
  EXPECT_EQ(program.machine.picture().number, before.number + 35);
}

TEST(Helpers, ShownPictureIsThePageJustFlippedIntoView) {
  lib::Program program;
  lib::ScrInit();
  lib::ScrSetDrawPage(1);
  lib::ScrSetShowPage(0);
  lib::ScrClear(5);  // page 0, on screen until the flip, stays 0
  lib::ScrFlip();
  const pc::Frame frame = lib::shown_picture();
  EXPECT_TRUE(frame.graphics);
  EXPECT_EQ(frame.pixels.front(), 5);
  EXPECT_EQ(frame.pixels.back(), 5);
}

}  // namespace
