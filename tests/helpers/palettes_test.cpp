// Palettes from the program's data: the buffers in one call, colours set and refused, palette files,
// the DAC read back, and a fade whose every step is the exact blend, one step a displayed frame.
#include "helpers/palettes.h"

#include <gtest/gtest.h>

#include "platform/vga_dac.h"
#include "services/pal.h"
#include "support/error.h"
#include "tests/services/drive_fixture.h"

namespace {

using testing_drive::DriveTest;
using testing_drive::write_host;

// Every frame's picture, as the display showed it.
struct FrameRecorder : pc::HostSeam {
  std::vector<pc::Frame> frames;
  void take_turn(pc::Machine&, pc::HostTurn& turn) override {
    frames.insert(frames.end(), turn.pictures.begin(), turn.pictures.end());
  }
};

class PalettesTest : public DriveTest {
 protected:
  // The whole buffer as raw bytes, so that a comparison before and after a call finds a change in
  // any of its 256 colours.
  std::string buffer_bytes(uint16_t n) { return bytes_at(lib::palette_buffer(n), lib::kPaletteBytes); }
};

// Every level stays within the DAC's 0 to 63. The step changes green alone: ramp(3) has {10, 30,
// 53} at entry 10, while ramp(5) has {10, 50, 53}.
lib::Palette ramp(uint8_t step) {
  lib::Palette p;
  for (size_t i = 0; i < p.size(); ++i) {
    p[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * step) % 64), static_cast<uint8_t>(63 - i % 64)};
  }
  return p;
}

TEST_F(PalettesTest, SetsUpTheTwoBuffersOnceAndKeepsTheProgramsOwn) {
  lib::set_up_palettes();
  const pc::FarBuffer b0 = lib::palette_buffer(0), b1 = lib::palette_buffer(1);
  EXPECT_NE(b0, b1);
  EXPECT_NE(b0.segment, pc::kVideoSegment);
  // A second call must keep the buffers already there, or the palettes in them would be lost to
  // the program.
  lib::set_up_palettes();
  EXPECT_EQ(lib::palette_buffer(0), b0);

  // The helpers work on this second program from here on. It sets its own buffers without calling
  // set_up_palettes, and set_colour has to write into those.
  lib::Program other{{.drive_c = root}};
  const pc::FarBuffer mine0 = *other.machine.far_heap().allocate_zeroed(768);
  const pc::FarBuffer mine1 = *other.machine.far_heap().allocate_zeroed(768);
  lib::PalSetBuffers(mine0, mine1);
  lib::set_colour(1, 2, {1, 2, 3});
  EXPECT_EQ(lib::palette_buffer(1), mine1);
  // Entry 2 begins at byte 2 * 3, red first.
  EXPECT_EQ(other.machine.memory().read8(mine1.advanced(6)), 1);
}

TEST_F(PalettesTest, SetsColoursFromTheProgramsDataAndRefusesWhatDoesNotFit) {
  lib::set_palette(0, ramp(3));
  EXPECT_EQ(lib::palette_in(0), ramp(3));
  const lib::DacColour three[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // Entries 253 to 255: the last three that exist, so this is the highest start that three colours
  // allow.
  lib::set_colours(1, 253, three);
  lib::set_colour(1, 0, {63, 0, 0});
  const lib::Palette one = lib::palette_in(1);
  EXPECT_EQ(one[0], (lib::DacColour{63, 0, 0}));
  EXPECT_EQ(one[253], three[0]);
  EXPECT_EQ(one[255], three[2]);
  // The neighbour just below the range is still black.
  EXPECT_EQ(one[252], lib::DacColour{});

  const std::string before0 = buffer_bytes(0), before1 = buffer_bytes(1);
  // The first colour is valid and the second is one above the highest level, 63. As the buffer
  // must not change, all colours have to be checked before the first is written.
  const lib::DacColour too_bright[] = {{1, 1, 1}, {0, 64, 0}};
  EXPECT_THROW(lib::set_colours(1, 254, three), korvath::Error);  // would run past 255
  EXPECT_THROW(lib::set_colours(0, 0, too_bright), korvath::Error);
  // The buffers are numbered 0 and 1.
  EXPECT_THROW(lib::set_colour(2, 0, {}), korvath::Error);
  EXPECT_EQ(buffer_bytes(0), before0);
  EXPECT_EQ(buffer_bytes(1), before1);
}

TEST_F(PalettesTest, LoadsAPaletteFileAndRefusesOneThatIsNot) {
  std::string palette(768, '\0');
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<char>(i % 64);
  write_host(root / "COLOURS.MCC", palette);
  lib::load_palette(1, "COLOURS.MCC");
  EXPECT_EQ(buffer_bytes(1), palette);

  // One file is a byte short at 767, the other has the right size but levels of 64, one too high.
  write_host(root / "SHORT.MCC", palette.substr(1));
  write_host(root / "BRIGHT.MCC", std::string(768, '\x40'));
  for (const char* bad : {"SHORT.MCC", "BRIGHT.MCC", "NONE.MCC"}) {
    SCOPED_TRACE(bad);
    try {
      lib::load_palette(1, bad);
      ADD_FAILURE() << "no error";
    } catch (const korvath::Error& e) {
      // The error carries the name as the caller gave it, not a path on the host.
      EXPECT_EQ(e.file(), bad);
    }
    EXPECT_EQ(buffer_bytes(1), palette);
  }
  // Trying to load a missing file must not create it.
  EXPECT_FALSE(std::filesystem::exists(root / "NONE.MCC"));
}

TEST_F(PalettesTest, ReadsTheDacBackAndLeavesTheProgramsBuffersAlone) {
  lib::set_palette(0, ramp(5));
  lib::PalApply(0);
  // Both buffers now differ from what was applied, so ramp(5) can come back from nowhere but the
  // DAC.
  lib::set_palette(0, ramp(7));
  lib::set_palette(1, ramp(11));
  const std::string before0 = buffer_bytes(0), before1 = buffer_bytes(1);
  EXPECT_EQ(lib::read_dac(), ramp(5));
  EXPECT_EQ(buffer_bytes(0), before0);
  EXPECT_EQ(buffer_bytes(1), before1);
}

TEST_F(PalettesTest, BlendsAreExactAndTheLastStepIsTheTarget) {
  lib::Palette from, to;
  from[0] = {0, 63, 10};
  to[0] = {63, 0, 11};
  from[1] = {1, 2, 3};
  // Step 0 gives the start and step 7 of 7 the target, with no rounding error left at either end.
  EXPECT_EQ(lib::blend_palettes(from, to, 0, 7), from);
  EXPECT_EQ(lib::blend_palettes(from, to, 7, 7), to);
  // 63 * 3 / 7 = 27.0: exact; 63 * 4 / 7 = 36.0; 10 + 1 * 3 / 7 = 10.43 rounds to 10, at 4 / 7 to 11.
  EXPECT_EQ(lib::blend_palettes(from, to, 3, 7)[0], (lib::DacColour{27, 36, 10}));
  EXPECT_EQ(lib::blend_palettes(from, to, 4, 7)[0], (lib::DacColour{36, 27, 11}));
  // Towards black each level goes its own way: a dim colour is black before the last step.
  EXPECT_EQ(lib::blend_palettes(from, {}, 6, 7)[1], (lib::DacColour{0, 0, 0}));
  // After one step of seven the levels are 0.86, 1.71 and 2.57, which round back to where they
  // began. At step six they are 0.14, 0.29 and 0.43, all rounded to 0.
  EXPECT_EQ(lib::blend_palettes(from, {}, 1, 7)[1], (lib::DacColour{1, 2, 3}));
}

TEST_F(PalettesTest, AFadeShowsEachStepForItsFramesInTurn) {
  FrameRecorder recorder;
  machine().set_host(&recorder);
  // The test counts frames, so a picture left out would make a step look too short.
  machine().set_picture_demand({.every_frame = true});
  pc::Registers mode;
  // BIOS function 0 with mode 13h: 320 by 200 in 256 colours.
  mode.ax = 0x0013;
  machine().int10(mode);
  const lib::Palette from = ramp(3), to = ramp(13);
  const uint16_t steps = 5, frames_per_step = 2;
  recorder.frames.clear();  // the mode set's frames, in the BIOS's colours
  lib::fade_palette(from, to, steps, frames_per_step);
  // The machine runs on to another frame so that the last step is among the recorded pictures.
  machine().wait_for_next_frame();

  // The palettes the display showed, each with the number of frames it was shown for.
  std::vector<std::pair<lib::Palette, int>> shown;
  for (const pc::Frame& frame : recorder.frames) {
    lib::Palette p;
    // Recorded pictures hold 8-bit levels; dropping two bits gives the DAC's level again, 255
    // becoming 63.
    for (size_t i = 0; i < p.size(); ++i) {
      p[i] = {static_cast<uint8_t>(frame.palette[i][0] >> 2), static_cast<uint8_t>(frame.palette[i][1] >> 2),
              static_cast<uint8_t>(frame.palette[i][2] >> 2)};
    }
    // Counts runs of equal neighbours, so a half-written palette or a return to an earlier one
    // would add an entry and upset the count below.
    if (shown.empty() || shown.back().first != p) {
      shown.push_back({p, 1});
    } else {
      ++shown.back().second;
    }
  }
  // The starting palette and five blends. The check is fatal because the loop indexes the list.
  ASSERT_EQ(shown.size(), steps + 1u);
  for (uint16_t k = 0; k <= steps; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(shown[k].first, lib::blend_palettes(from, to, k, steps));
    // The first and last palettes may be on screen outside the fade too, so exact counts are asked
    // of steps 1 to 4.
    if (k > 0 && k < steps) {
      EXPECT_EQ(shown[k].second, frames_per_step);
    }
  }
  // The fade works through buffer 1, which ends up holding the target.
  EXPECT_EQ(lib::palette_in(1), to);
  // A blend is a fraction of the step count, so a count of zero has no meaning and is refused.
  EXPECT_THROW(lib::fade_palette(from, to, 0), korvath::Error);
}

}  // namespace
