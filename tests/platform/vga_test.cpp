// The VGA model: addressing with and without chain-4, the latches, the DAC ports.
#include <gtest/gtest.h>

#include "platform/machine.h"

namespace {

using pc::FarBuffer;

void out_indexed(pc::Machine& m, uint16_t port, uint8_t index, uint8_t value) {
  m.out8(port, index);
  m.out8(static_cast<uint16_t>(port + 1), value);
}

struct ModeThirteen : ::testing::Test {
  pc::Machine m;
  void SetUp() override {
    pc::Registers r;
    r.ax = 0x0013;
    m.int10(r);
  }
  void unchain() { out_indexed(m, 0x3C4, 0x04, 0x06); }
};

TEST_F(ModeThirteen, ChainedWritesPickThePlaneFromTheLowAddressBits) {
  m.memory().write8({0xA000, 321}, 7);  // pixel (1, 1)
  EXPECT_EQ(m.vga().plane(1)[320], 7);
  for (unsigned p : {0u, 2u, 3u}) EXPECT_EQ(m.vga().plane(p)[320], 0);
  EXPECT_EQ(m.memory().read8({0xA000, 321}), 7);
}

TEST_F(ModeThirteen, UnchainedWritesReachEveryPlaneInTheMapMask) {
  unchain();
  out_indexed(m, 0x3C4, 0x02, 0x05);  // planes 0 and 2
  m.memory().write8({0xA000, 0x1234}, 0xAB);
  EXPECT_EQ(m.vga().plane(0)[0x1234], 0xAB);
  EXPECT_EQ(m.vga().plane(1)[0x1234], 0);
  EXPECT_EQ(m.vga().plane(2)[0x1234], 0xAB);
  EXPECT_EQ(m.vga().plane(3)[0x1234], 0);
  out_indexed(m, 0x3CE, 0x04, 2);
  EXPECT_EQ(m.memory().read8({0xA000, 0x1234}), 0xAB);
  out_indexed(m, 0x3CE, 0x04, 1);
  EXPECT_EQ(m.memory().read8({0xA000, 0x1234}), 0);
}

TEST_F(ModeThirteen, WriteModeOneStoresTheLatchesOfTheLastRead) {
  unchain();
  for (unsigned p = 0; p < 4; ++p) m.vga().plane(p)[10] = static_cast<uint8_t>(0x10 + p);
  out_indexed(m, 0x3CE, 0x05, 0x41);
  m.memory().read8({0xA000, 10});
  m.memory().write8({0xA000, 500}, 0xEE);  // the CPU byte plays no part
  for (unsigned p = 0; p < 4; ++p) EXPECT_EQ(m.vga().plane(p)[500], 0x10 + p);
}

TEST_F(ModeThirteen, BulkCopyMatchesTheByteByByteSequence) {
  unchain();
  pc::Machine reference;
  for (pc::Machine* machine : {&m, &reference}) {
    pc::Registers r;
    r.ax = 0x0013;
    if (machine == &reference) machine->int10(r);
    out_indexed(*machine, 0x3C4, 0x04, 0x06);
    for (unsigned p = 0; p < 4; ++p)
      for (unsigned i = 0; i < 0x10000; ++i) machine->vga().plane(p)[i] = static_cast<uint8_t>(i * 7 + p * 13);
    out_indexed(*machine, 0x3CE, 0x05, 0x41);
    out_indexed(*machine, 0x3C4, 0x02, 0x0B);
  }
  m.vga().cpu_copy(0xFF00, 0x0010, 0x300);  // wraps, and overlaps forwards
  for (uint32_t i = 0; i < 0x300; ++i) {
    const uint8_t b = reference.memory().read8({0xA000, static_cast<uint16_t>(0xFF00 + i)});
    reference.memory().write8({0xA000, static_cast<uint16_t>(0x0010 + i)}, b);
  }
  for (unsigned p = 0; p < 4; ++p) EXPECT_EQ(m.vga().plane(p), reference.vga().plane(p)) << "plane " << p;
  EXPECT_EQ(m.vga().latches(), reference.vga().latches());
}

TEST_F(ModeThirteen, DacBlockSetAndReadThroughTheBios) {
  const FarBuffer table = m.data().allocate(6);
  const uint8_t colours[6] = {63, 0, 0, 0x41, 0x7F, 5};  // the DAC keeps six bits
  m.memory().write_block(table, colours);
  pc::Registers r;
  r.ax = 0x1012;
  r.bx = 254;
  r.cx = 2;
  r.es = table.segment;
  r.dx = table.offset;
  m.int10(r);
  EXPECT_EQ(m.vga().dac().colour(254), (pc::DacColour{63, 0, 0}));
  EXPECT_EQ(m.vga().dac().colour(255), (pc::DacColour{1, 63, 5}));
  const FarBuffer back = m.data().allocate(6);
  r.ax = 0x1017;
  r.dx = back.offset;
  m.int10(r);
  EXPECT_EQ(m.memory().read8(back.advanced(3)), 1);
  EXPECT_EQ(m.memory().read8(back.advanced(4)), 63);
}

TEST(Vga, DacComponentsWidenToEightBits) {
  EXPECT_EQ(pc::dac_to_8bit(0), 0);
  EXPECT_EQ(pc::dac_to_8bit(63), 255);
  EXPECT_EQ(pc::dac_to_8bit(32), 130);
  EXPECT_EQ(pc::dac_to_8bit(1), 4);
}

TEST(Vga, ModeSetFailsCleanlyWithoutModeThirteen) {
  pc::Machine m({.vga_modes = pc::VgaModes::kNoMode13});
  pc::Registers r;
  r.ax = 0x0013;
  m.int10(r);
  r.ax = 0x0F00;
  m.int10(r);
  EXPECT_EQ(r.al(), 0x03);
}

}  // namespace

namespace {

// The shown picture, pixel by pixel, from the scan-out addressing: pixel x of line y comes from plane
// x mod 4 at the address the CRTC makes of the counter value start + 80 y + x / 4.
TEST_F(ModeThirteen, RenderFollowsTheScanOutAddressingInEveryMode) {
  uint32_t seed = 1;
  for (unsigned p = 0; p < 4; ++p) {
    for (uint8_t& byte : m.vga().plane(p)) byte = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  }
  struct Case {
    const char* name;
    uint8_t underline, mode_control;
    uint16_t start;
  } cases[] = {{"byte mode", 0x00, 0xE3, 0x0000},     {"byte mode, odd start", 0x00, 0xE3, 0x1F43},
               {"byte mode, wrapping", 0x00, 0xE3, 0xFFC5}, {"word mode", 0x00, 0xA3, 0x0100},
               {"doubleword mode", 0x40, 0xA3, 0x0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Crtc& registers = m.vga().crtc();
    for (auto [index, value] : {std::pair<uint8_t, uint8_t>{0x14, c.underline}, {0x17, c.mode_control},
                                {0x0C, static_cast<uint8_t>(c.start >> 8)}, {0x0D, static_cast<uint8_t>(c.start & 0xFF)}}) {
      registers.select(index);
      registers.write(value);
    }
    m.display().catch_up(m.display().next_frame_time(), nullptr);  // the next frame latches the start
    pc::Frame picture;
    m.display().render(picture);
    const pc::Crtc& crtc = m.vga().crtc();
    int wrong = 0;
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) {
        const uint16_t address = crtc.memory_address(static_cast<uint16_t>(c.start + y * 80 + x / 4));
        wrong += picture.pixels[y * pc::kScreenWidth + x] != m.vga().plane(x & 3)[address];
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
