// The VGA model: addressing with and without chain-4, the latches, the DAC ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/machine.h"

namespace {

using pc::FarBuffer;

void out_indexed(pc::Machine& m, uint16_t port, uint8_t index, uint8_t value) {
  m.out8(port, index);
  m.out8(static_cast<uint16_t>(port + 1), value);
}

// The BIOS's DAC block call `ax` (1012h sets, 1017h reads back) for `count` colours from `first` on,
// through the table at `table`.
void dac_block(pc::Machine& m, uint16_t ax, uint16_t first, uint16_t count, FarBuffer table) {
  pc::Registers r;
  r.ax = ax;
  r.bx = first;
  r.cx = count;
  r.es = table.segment;
  r.dx = table.offset;
  m.int10(r);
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
  dac_block(m, 0x1012, 254, 2, table);
  EXPECT_EQ(m.vga().dac().colour(254), (pc::DacColour{63, 0, 0}));
  EXPECT_EQ(m.vga().dac().colour(255), (pc::DacColour{1, 63, 5}));
  const FarBuffer back = m.data().allocate(6);
  dac_block(m, 0x1017, 254, 2, back);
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

namespace {

// The adapter keeps stamps of its blocks to skip fills and copies that would store what is already
// there. An adapter whose planes were handed out for writing skips nothing; both must end every step of
// a long run of mixed page work, on whole pages and on ranges of any alignment, with the same bytes.
TEST(VgaBlockStamps, SkippingFillsAndCopiesLeavesEveryByteAsStoringThemDoes) {
  pc::Machine tracked, untracked;
  untracked.vga().plane(0);  // writing access: its stamps are no longer trusted
  uint32_t seed = 7;
  const auto next = [&seed](uint32_t below) { return (seed = seed * 1103515245 + 12345) / 65536 % below; };
  const auto set_mode = [](pc::Machine& m) {
    pc::Registers r;
    r.ax = 0x0013;
    m.int10(r);  // zeroes the planes
    out_indexed(m, 0x3C4, 0x04, 0x06);
  };
  const auto page = [&] { return static_cast<uint16_t>(next(4) * 0x4000); };
  const auto anywhere = [&] { return static_cast<uint16_t>(next(0x10000)); };
  for (int step = 0; step < 3000; ++step) {
    const uint32_t kind = step % 400 == 0 ? 8 : next(8);
    const uint8_t mask = next(4) == 0 ? static_cast<uint8_t>(next(16)) : 0x0F;
    const auto colour = static_cast<uint8_t>(next(3));
    // Page to page, the same place of two pages (rows stand for each other, but the copy may start and
    // end inside a row), or anywhere.
    const uint32_t where = next(3);
    const auto inside = static_cast<uint16_t>(next(0x4000));
    const uint16_t from = where == 0 ? page() : where == 1 ? static_cast<uint16_t>(page() + inside) : anywhere();
    const uint16_t to = where == 0 ? page() : where == 1 ? static_cast<uint16_t>(page() + inside) : anywhere();
    const uint32_t count = next(2) ? 16000 : 1 + next(3000);
    const uint16_t safe = static_cast<uint16_t>(std::min<uint32_t>(count, 0x10000u - std::max(from, to)));
    const pc::PlaneStore rule = next(2) ? pc::PlaneStore::kSkipColour : pc::PlaneStore::kEvery;
    std::vector<uint8_t> bytes(count + pc::Vga::kPlaneRowReadPast);
    for (uint8_t& byte : bytes) byte = next(4) ? colour : 255;
    for (pc::Machine* m : {&tracked, &untracked}) {
      out_indexed(*m, 0x3C4, 0x02, mask);
      out_indexed(*m, 0x3CE, 0x05, kind < 3 ? 0x41 : 0x40);  // write mode 1 for the page copies
      switch (kind) {
        case 0:
        case 1:
        case 2:  // a latch copy, backwards over itself too
          m->memory().move_block({0xA000, from}, {0xA000, to}, safe);
          break;
        case 3:
        case 4:
          m->memory().fill({0xA000, from}, safe, colour);
          break;
        case 5:
          m->memory().write8({0xA000, to}, colour);
          m->memory().read8({0xA000, from});
          break;
        case 6:
          m->vga().store_plane_rows({static_cast<uint8_t>(from & 3), to, std::min<uint32_t>(count, 320), 1 + count % 3,
                                     static_cast<uint16_t>(from)},
                                    bytes.data(), 0, rule, 255);
          break;
        case 7:  // write mode 0: the plane read goes to every plane written
          m->memory().move_block({0xA000, from}, {0xA000, to}, std::min<uint16_t>(safe, 64));
          break;
        case 8:
          set_mode(*m);
          break;
      }
    }
    const pc::Vga& a = tracked.vga();
    const pc::Vga& b = untracked.vga();
    for (unsigned p = 0; p < 4; ++p) ASSERT_EQ(a.plane(p), b.plane(p)) << "plane " << p << " after step " << step;
    ASSERT_EQ(a.latches(), b.latches()) << "after step " << step;
  }
}

}  // namespace

namespace {

// The row door stores 32 bytes to a plane at a time where the host allows, 16 where it has SSE2, and
// a byte at a time otherwise: rows of every width and start, wrapping at the end of the planes or not,
// skipping a colour or not, come out the same each way.
TEST(VgaPlaneRows, EveryStoreWidthLeavesTheSameBytes) {
  uint32_t seed = 11;
  const auto next = [&seed](uint32_t below) { return (seed = seed * 1103515245 + 12345) / 65536 % below; };
  const uint32_t widest = pc::Vga::widest_row_store();
  for (int round = 0; round < 200; ++round) {
    const pc::PlaneRows rows{static_cast<uint8_t>(next(4)),
                             static_cast<uint16_t>(next(4) == 0 ? 0xFFC0 + next(64) : next(0x10000)), 1 + next(330),
                             1 + next(4), static_cast<uint16_t>(next(2) ? 80 : next(0x10000))};
    const pc::PlaneStore rule = next(2) ? pc::PlaneStore::kSkipColour : pc::PlaneStore::kEvery;
    const uint32_t stride = rows.width + next(8);
    std::vector<uint8_t> pixels(rows.height * stride + pc::Vga::kPlaneRowReadPast);
    for (uint8_t& p : pixels) p = next(5) == 0 ? 255 : static_cast<uint8_t>(next(256));
    std::vector<std::array<pc::Vga::Plane, 4>> results;
    for (const uint32_t width : {32u, 16u, 1u}) {
      pc::Vga::allow_row_stores_up_to(width);
      pc::Vga vga;
      vga.store_plane_rows(rows, pixels.data(), stride, rule, 255);
      const pc::Vga& seen = vga;
      results.push_back({seen.plane(0), seen.plane(1), seen.plane(2), seen.plane(3)});
    }
    pc::Vga::allow_row_stores_up_to(widest);
    ASSERT_TRUE(results[0] == results[1]) << "32 and 16 bytes a store, round " << round;
    ASSERT_TRUE(results[1] == results[2]) << "16 bytes and one a store, round " << round;
  }
}

}  // namespace

namespace {

// A block of colours set through the BIOS runs on from colour 255 to colour 0, each component cut to
// its six bits.
TEST(VgaDac, ABlockOfColoursWrapsFromTheLastToTheFirst) {
  pc::Machine m;
  const FarBuffer table = m.data().allocate(256 * 3);
  std::vector<uint8_t> colours(256 * 3);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i * 5 + 0x40);
  m.memory().write_block(table, colours);
  dac_block(m, 0x1012, 200, 256, table);
  for (int i = 0; i < 256; ++i) {
    const pc::DacColour expected{static_cast<uint8_t>(colours[3 * i] & 0x3F), static_cast<uint8_t>(colours[3 * i + 1] & 0x3F),
                                 static_cast<uint8_t>(colours[3 * i + 2] & 0x3F)};
    ASSERT_EQ(m.vga().dac().colour(static_cast<uint8_t>(200 + i)), expected) << "colour " << i << " of the block";
  }
}

}  // namespace
