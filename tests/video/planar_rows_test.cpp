// The bulk row path against the per-pixel port sequence it stands in for: the same planes, latches and
// registers, whatever the source, the addresses and the adapter's state.
#include <gtest/gtest.h>

#include <random>

#include "runtime/program.h"
#include "runtime/vga_ports.h"
#include "video/planar_rows.h"
#include "video/scr.h"

namespace {

using namespace lib;

enum class AdapterState { kUnchained, kUnchainedWriteModeOne, kChainFour };

struct Case {
  PlanarRows rows;
  AdapterState adapter;
  uint32_t seed;
};

// A PC in the given state with every plane byte and every byte of the source's segment random.
void prepare(Program& p, const Case& c) {
  if (c.adapter == AdapterState::kChainFour) {
    pc::Registers regs;
    regs.ax = 0x0013;
    p.machine.int10(regs);
  } else {
    ScrInit();
  }
  if (c.adapter == AdapterState::kUnchainedWriteModeOne) {
    write_indexed(p.machine, pc::ports::kGraphicsIndex, pc::GraphicsController::kGraphicsMode, 0x41);
  }
  set_read_map(p.machine, static_cast<uint8_t>(c.seed & 3));
  uint32_t state = c.seed * 2654435761u + 1;
  // One byte in six is transparent, so both kinds of row meet every kind of pixel.
  const auto next_byte = [&] {
    state = state * 1664525u + 1013904223u;
    const uint8_t b = static_cast<uint8_t>(state >> 24);
    return b < 43 ? uint8_t{255} : b;
  };
  for (unsigned plane = 0; plane < 4; ++plane)
    for (auto& b : p.machine.vga().plane(plane)) b = next_byte();
  const uint32_t base = uint32_t{c.rows.source.segment} << 4;
  for (uint32_t i = 0; i < 0x10000; ++i) {
    const uint32_t linear = (base + i) & 0xFFFFF;
    if (linear >= pc::Memory::kVgaWindowStart && linear < pc::Memory::kVgaWindowEnd) continue;
    p.machine.memory().write8({static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)}, next_byte());
  }
}

TEST(PlanarRows, BulkRowsLeaveWhatThePerPixelSequenceLeaves) {
  std::mt19937 random(2024);
  const auto in = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(random); };
  // Plain memory, a source crossing into the window, one inside it, one at its end, one past 1 MiB.
  const uint16_t segments[] = {0x3000, 0x9FF8, 0xA000, 0xAFF8, 0xFFFF};
  for (uint32_t round = 0; round < 120; ++round) {
    Case c;
    c.seed = round;
    c.rows.source = {segments[in(0, 4)], static_cast<uint16_t>(in(0, 3) == 0 ? in(0xFF00, 0xFFFF) : in(0, 0xFFFF))};
    c.rows.direction = in(0, 1) ? SourceDirection::kLeftwards : SourceDirection::kRightwards;
    c.rows.source_step = static_cast<uint16_t>(in(0, 3) == 0 ? in(0, 0xFFFF) : in(0, 40));
    c.rows.address = static_cast<uint16_t>(in(0, 3) == 0 ? in(0xFF00, 0xFFFF) : in(0, 0xFFFF));
    c.rows.plane = static_cast<uint8_t>(in(0, 3));
    c.rows.width = static_cast<uint16_t>(in(1, 330));
    c.rows.height = static_cast<uint16_t>(in(1, 5));
    c.rows.destination_step = static_cast<uint16_t>(80u - (c.rows.plane + c.rows.width) / 4u + in(0, 1) * in(0, 0xFFFF));
    c.rows.transparency = in(0, 1) ? Transparency::kSkipTransparent : Transparency::kStoreEvery;
    c.adapter = in(0, 5) == 0 ? (in(0, 1) ? AdapterState::kChainFour : AdapterState::kUnchainedWriteModeOne)
                              : AdapterState::kUnchained;
    SCOPED_TRACE(testing::Message() << "round " << round << ": source " << std::hex << c.rows.source.segment << ":"
                                    << c.rows.source.offset << " address " << c.rows.address << std::dec << " width "
                                    << c.rows.width << " height " << c.rows.height << " plane " << int{c.rows.plane});

    Program bulk;
    prepare(bulk, c);
    draw_planar_rows(bulk, c.rows, RowPath::kBulk);
    Program per_pixel;
    prepare(per_pixel, c);
    draw_planar_rows(per_pixel, c.rows, RowPath::kPerPixel);

    const pc::Vga &a = bulk.machine.vga(), &b = per_pixel.machine.vga();
    for (unsigned p = 0; p < 4; ++p) ASSERT_TRUE(a.plane(p) == b.plane(p)) << "plane " << p;
    ASSERT_EQ(a.latches(), b.latches());
    ASSERT_EQ(a.sequencer().selected(), pc::Sequencer::kMapMask);
    ASSERT_EQ(a.sequencer().map_mask(), b.sequencer().map_mask());
    ASSERT_EQ(a.sequencer().map_mask(), row_mask(c.rows.plane, static_cast<uint16_t>(c.rows.width - 1)));
  }
}

TEST(PlanarRows, ThePerPixelSequenceStepsPlanesAndAddressesFromTheRowMask) {
  // Three pixels from plane 2: planes 2, 3, 0, the third one byte further on; the next row 80 bytes on.
  Program p;
  ScrInit();
  const pc::FarBuffer source = p.machine.data().allocate(6);
  p.machine.memory().write_block(source, std::vector<uint8_t>{1, 2, 3, 4, 255, 6});
  PlanarRows rows;
  rows.source = source;
  rows.address = 1000;
  rows.plane = 2;
  rows.width = 3;
  rows.height = 2;
  rows.destination_step = 79;
  rows.transparency = Transparency::kSkipTransparent;
  draw_planar_rows(p, rows, RowPath::kPerPixel);
  const pc::Vga& vga = p.machine.vga();
  EXPECT_EQ(vga.plane(2)[1000], 1);
  EXPECT_EQ(vga.plane(3)[1000], 2);
  EXPECT_EQ(vga.plane(0)[1001], 3);
  EXPECT_EQ(vga.plane(2)[1080], 4);
  EXPECT_EQ(vga.plane(3)[1080], 0);  // transparent
  EXPECT_EQ(vga.plane(0)[1081], 6);
  EXPECT_EQ(vga.sequencer().map_mask(), 0x11);
}

}  // namespace
