// Palette buffers, the DAC and the palette file.
#include <gtest/gtest.h>

#include <vector>

#include "services/file.h"
#include "services/pal.h"
#include "tests/services/drive_fixture.h"

namespace {

using testing_drive::write_host;

// Two palette buffers in the far heap; buffer 0 holds an asymmetric palette (every component differs).
class PalTest : public testing_drive::DriveTest {
 protected:
  // The member initialisers have already allocated both buffers when this body runs, so their
  // addresses are valid here.
  PalTest() {
    lib::PalSetBuffers(buffer0, buffer1);
    for (uint16_t i = 0; i < lib::kPaletteBytes; ++i) machine().memory().write8(buffer0.advanced(i), loaded(i));
  }
  // Gives 0, 7, 14, 22 for i = 0 to 3. The modulo keeps every value within six bits, so the DAC
  // can hold it unchanged.
  static uint8_t loaded(uint16_t i) { return static_cast<uint8_t>((i * 7 + i / 3) % 64); }
  std::vector<uint8_t> contents(pc::FarBuffer buffer) {
    std::vector<uint8_t> bytes(lib::kPaletteBytes);
    machine().memory().read_block(buffer, bytes);
    return bytes;
  }
  // PalShift reads buffer 0 and puts its result in buffer 1, so successive calls start from the
  // same source and do not add up.
  std::vector<uint8_t> shifted(int16_t delta) {
    lib::PalShift(delta);
    return contents(buffer1);
  }
  pc::DacColour dac(uint8_t i) { return machine().vga().dac().colour(i); }

  pc::FarBuffer buffer0 = block(lib::kPaletteBytes);
  pc::FarBuffer buffer1 = block(lib::kPaletteBytes);
};

TEST_F(PalTest, ShiftAddsAndClampsEachComponent) {
  // The delta is limited to -63..63 before the addition: 1 + 0x7FFF becomes 1 + 63 = 64 and clamps
  // to 63, where a plain sum modulo 256 would give 0. The sum is then taken as a signed byte: 200
  // + 10 = 210 reads as -46 and gives 0, while 250 + 10 = 260 wraps to 4.
  struct Case {
    uint8_t component;
    int16_t delta;
    uint8_t result;
  } cases[] = {
      {60, 10, 63}, {5, -10, 0}, {30, 0, 30}, {30, 1, 31}, {0, 63, 63}, {63, -63, 0}, {63, 100, 63},
      {1, -100, 0}, {1, 0x7FFF, 63}, {62, -32768, 0},
      // Outside 0 to 63 the sum is kept modulo 256 and read as signed.
      {200, 10, 0}, {250, 10, 4}, {100, -40, 60}, {120, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.component} << " + " << c.delta);
    machine().memory().write8(buffer0.advanced(100), c.component);
    EXPECT_EQ(shifted(c.delta)[100], c.result);
    EXPECT_EQ(machine().memory().read8(buffer0.advanced(100)), c.component) << "buffer 0 stays as loaded";
  }
}

TEST_F(PalTest, ShiftsBeyondTheRangeActAsTheLimits) {
  const std::vector<uint8_t> original = contents(buffer0);
  EXPECT_EQ(shifted(0), original);
  EXPECT_EQ(shifted(100), shifted(63));
  EXPECT_EQ(shifted(-100), shifted(-63));
  // Loaded components lie in 0 to 63, so adding 63 brings each to at least 63 and subtracting 63
  // brings each to at most 0. Both limits therefore give a uniform buffer.
  EXPECT_EQ(shifted(63), std::vector<uint8_t>(lib::kPaletteBytes, 63));
  EXPECT_EQ(shifted(-63), std::vector<uint8_t>(lib::kPaletteBytes, 0));
  EXPECT_EQ(contents(buffer0), original);
}

TEST_F(PalTest, ApplyLoadsTheDacAndCaptureReadsItBack) {
  lib::PalApply(0);
  for (int i = 0; i < 256; ++i) {
    const pc::DacColour expected{loaded(static_cast<uint16_t>(i * 3)), loaded(static_cast<uint16_t>(i * 3 + 1)),
                                 loaded(static_cast<uint16_t>(i * 3 + 2))};
    ASSERT_EQ(dac(static_cast<uint8_t>(i)), expected) << i;
  }
  lib::PalShift(-20);
  lib::PalApply(1);
  // Colour 255 starts at byte 765. loaded(765) is 5610 % 64 = 42, so the red shown is 22.
  EXPECT_EQ(dac(255).red, std::max(0, loaded(765) - 20));
  const auto shown = machine().vga().dac().colours();
  // The DAC still shows buffer 1, so capturing it into buffer 0 must make the two buffers equal.
  lib::PalCapture(0);
  EXPECT_EQ(contents(buffer0), contents(buffer1));
  lib::PalCapture(1);
  lib::PalApply(1);
  EXPECT_EQ(machine().vga().dac().colours(), shown);
}

TEST_F(PalTest, ApplyKeepsTheLowSixBitsOfEachByte) {
  // 0xFF masks to 63 and 0x40 to 0; clamping instead of masking would turn 0x40 into 63.
  machine().memory().write8(buffer0, 0xFF);
  machine().memory().write8(buffer0.advanced(1), 0x40);
  lib::PalApply(0);
  EXPECT_EQ(dac(0), (pc::DacColour{63, 0, loaded(2)}));
}

// Reading the palette file as the frame presenter does: open, read 768 bytes into buffer 0, close, apply.
class PaletteFileTest : public PalTest {
 protected:
  uint16_t read_palette_file() {
    const uint16_t h = lib::FileOpen(name("ZELPAL.MCC"), 0);
    const uint16_t count = lib::FileRead(h, buffer0, 768);
    lib::FileClose(h);
    // Applied whatever the count was, so after a short or empty read the DAC gets the bytes that
    // were already in buffer 0.
    lib::PalApply(0);
    return count;
  }
};

TEST_F(PaletteFileTest, AFullFileReplacesThePalette) {
  std::string file(768, '\0');
  // Bytes 3 to 5 become 60, 59 and 58, which is colour 1.
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(63 - i % 64);
  file[0] = 63, file[1] = 0, file[2] = 0;
  write_host(root / "ZELPAL.MCC", file);
  EXPECT_EQ(read_palette_file(), 768);
  EXPECT_EQ(dac(0), (pc::DacColour{63, 0, 0})) << "pixel value 0 is full red";
  EXPECT_EQ(dac(1), (pc::DacColour{60, 59, 58}));
}

TEST_F(PaletteFileTest, AShortFileReplacesOnlyWhatItHolds) {
  write_host(root / "ZELPAL.MCC", std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(read_palette_file(), 4);
  EXPECT_EQ(dac(0), (pc::DacColour{1, 2, 3}));
  // The fourth byte is the red of colour 1; its green and blue stay as loaded, 29 and 36. A file
  // may therefore end in the middle of a colour.
  EXPECT_EQ(dac(1), (pc::DacColour{4, loaded(4), loaded(5)}));
  EXPECT_EQ(dac(255).blue, loaded(767));
}

TEST_F(PaletteFileTest, AMissingFileIsCreatedEmptyAndTheBufferKept) {
  const std::vector<uint8_t> before = contents(buffer0);
  // The open succeeds by creating the file, so the read returns 0 bytes and the apply shows the
  // old palette.
  EXPECT_EQ(read_palette_file(), 0);
  EXPECT_EQ(contents(buffer0), before);
  EXPECT_EQ(dac(5), (pc::DacColour{loaded(15), loaded(16), loaded(17)}));
  ASSERT_TRUE(std::filesystem::exists(root / "ZELPAL.MCC"));
  EXPECT_EQ(std::filesystem::file_size(root / "ZELPAL.MCC"), 0u);
}

TEST(PalDefaults, BothBuffersStartAtPageThree) {
  lib::Program prog;
  // Until PalSetBuffers gives them separate places, both numbers name the same bytes, so a shift
  // would write over its own source.
  EXPECT_EQ(lib::palette_buffer(0), (pc::FarBuffer{0xA000, 0xC000}));
  EXPECT_EQ(lib::palette_buffer(1), (pc::FarBuffer{0xA000, 0xC000}));
}

}  // namespace
