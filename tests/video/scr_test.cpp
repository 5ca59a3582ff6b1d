// The display kernel's pages, copies, flips and pixels, with the registers they leave behind.
#include <gtest/gtest.h>

#include "runtime/program.h"
#include "video/scr.h"

namespace {

using namespace lib;

// Runs the page, copy, flip and pixel calls on an emulated VGA, then checks the bytes in the four
// planes and the register values left behind. The calls name no machine, so each test holds its
// own Program, and SetUp runs ScrInit before the body. Tests that watch for stray writes fill the
// planes first and compare with the same formula or with a copy of the Vga taken before the call.
struct Display : ::testing::Test {
  Program prog;
  pc::Vga& vga = prog.machine.vga();
  void SetUp() override { ScrInit(); }
  uint8_t& byte(unsigned plane, uint32_t offset) { return vga.plane(plane)[offset & 0xFFFF]; }
  // The i >> 8 term makes equal offsets on different pages differ: i * 31 repeats every 256 bytes,
  // but one page further on adds 0x40. A copy from the wrong page therefore shows.
  void fill_all_planes_with_a_pattern() {
    for (unsigned p = 0; p < 4; ++p)
      for (uint32_t i = 0; i < 0x10000; ++i) byte(p, i) = static_cast<uint8_t>(i * 31 + p * 7 + (i >> 8));
  }
};

TEST_F(Display, InitClearsEveryPlaneAndUnchainsTheMemory) {
  fill_all_planes_with_a_pattern();
  ScrSetDrawPage(2);
  ScrInit();
  for (unsigned p = 0; p < 4; ++p)
    for (uint32_t i = 0; i < 0x10000; ++i) ASSERT_EQ(byte(p, i), 0) << "plane " << p << " byte " << i;
  EXPECT_EQ(ScrGetDrawPage(), 2);  // the page state is not touched
  EXPECT_FALSE(vga.sequencer().chain4());
  EXPECT_EQ(vga.sequencer().memory_mode(), 0x06);
  EXPECT_EQ(vga.crtc().underline_location(), 0x00);
  EXPECT_EQ(vga.crtc().mode_control(), 0xE3);
  EXPECT_EQ(vga.crtc().start_address(), 0);
}

TEST_F(Display, ClearPaintsTheDrawPageOnlyAndKeepsTheGapAfterIt) {
  fill_all_planes_with_a_pattern();
  ScrSetDrawPage(1);
  ScrClear(0x1234);
  for (unsigned p = 0; p < 4; ++p) {
    for (uint32_t i = 0; i < 0x10000; ++i) {
      // A page holds 80 * 200 = 16000 bytes but pages lie 16384 apart, so 384 bytes after page 1
      // must keep the pattern.
      const bool on_page = i >= 0x4000 && i < 0x4000 + 16000;
      const uint8_t pattern = static_cast<uint8_t>(i * 31 + p * 7 + (i >> 8));
      ASSERT_EQ(byte(p, i), on_page ? 0x34 : pattern) << "plane " << p << " byte " << i;
    }
  }
  EXPECT_EQ(vga.sequencer().map_mask(), 0x0F);
}

TEST_F(Display, PageNumbersKeepTheirLowByteAndSelectPageModFour) {
  struct Case {
    uint16_t page, offset, reported;
  };
  // 0x103 is cut to 3 before it is stored; 5 is reported whole, though 5 mod 4 puts it at page 1's
  // offset.
  for (const Case c : {Case{2, 0x8000, 2}, Case{5, 0x4000, 5}, Case{0x103, 0xC000, 3}}) {
    ScrSetDrawPage(c.page);
    EXPECT_EQ(prog.scr.draw_offset, c.offset);
    EXPECT_EQ(ScrGetDrawPage(), c.reported);
  }
}

TEST_F(Display, ShowPageWritesTheStartAddressHighOnly) {
  ScrSetShowPage(3);
  EXPECT_EQ(vga.crtc().start_address_high(), 0xC0);
  // The low byte is still 0 from ScrInit, so the high byte alone gives the full address.
  EXPECT_EQ(vga.crtc().start_address(), 0xC000);
  EXPECT_EQ(ScrGetShowPage(), 3);
}

TEST_F(Display, FlipMovesEachPageToItsPartner) {
  struct Case {
    uint16_t draw, show, draw_after, show_after;
    uint8_t start_high;
  };
  // Each page number has its lowest bit flipped by itself; the two are not exchanged, so draw 2
  // and show 0 become 3 and 1.
  for (const Case c : {Case{0, 1, 1, 0, 0x00}, Case{2, 0, 3, 1, 0x40}, Case{1, 0, 0, 1, 0x40}}) {
    ScrSetDrawPage(c.draw);
    ScrSetShowPage(c.show);
    ScrFlip();
    EXPECT_EQ(ScrGetDrawPage(), c.draw_after);
    EXPECT_EQ(ScrGetShowPage(), c.show_after);
    EXPECT_EQ(prog.scr.draw_offset, page_offset(c.draw_after));
    EXPECT_EQ(vga.crtc().start_address_high(), c.start_high);
  }
}

TEST_F(Display, CopyPageMovesSixteenThousandBytesPerPlaneThroughTheLatches) {
  fill_all_planes_with_a_pattern();
  pc::Vga before = vga;
  // Sets the mode register to 0x40 and enables only planes 0 and 1, so the copy must open all four
  // planes itself and leave write mode 0 behind.
  prog.machine.out8(0x3CE, 0x05);
  prog.machine.out8(0x3CF, 0x40);
  prog.machine.out8(0x3C4, 0x02);
  prog.machine.out8(0x3C5, 0x03);
  ScrCopyPage(1, 2);
  for (unsigned p = 0; p < 4; ++p) {
    for (uint32_t i = 0; i < 0x10000; ++i) {
      const bool copied = i >= 0x8000 && i <= 0xBE7F;
      ASSERT_EQ(byte(p, i), before.plane(p)[copied ? i - 0x4000 : i]) << "plane " << p << " byte " << i;
    }
  }
  EXPECT_EQ(vga.graphics().graphics_mode(), 0x40);
  EXPECT_EQ(vga.sequencer().map_mask(), 0x0F);
}

TEST_F(Display, RestorePageCopiesPageTwoOntoTheDrawPage) {
  fill_all_planes_with_a_pattern();
  pc::Vga before = vga;
  ScrSetDrawPage(3);
  ScrRestorePage();
  for (unsigned p = 0; p < 4; ++p)
    for (uint32_t i = 0; i < 16000; ++i) ASSERT_EQ(byte(p, 0xC000 + i), before.plane(p)[0x8000 + i]);
  EXPECT_EQ(byte(0, 0xC000 + 16000), before.plane(0)[0xC000 + 16000]);
}

TEST_F(Display, PlotAppliesTheColourWordThroughTheClipWindow) {
  ScrSetDrawPage(1);
  byte(2, 0x4000 + 10 * 80 + 1) = 0x31;  // pixel (6, 10)
  // AND with 0xFF keeps 0x31, then XOR with 0x0F gives 0x3E; the same call again restores 0x31.
  ScrPlot(6, 10, 0xFF0F);
  EXPECT_EQ(ScrPoint(6, 10), 0x3E);
  ScrPlot(6, 10, 0xFF0F);
  EXPECT_EQ(ScrPoint(6, 10), 0x31);
  ScrPlot(6, 10, 0xFF00);
  EXPECT_EQ(ScrPoint(6, 10), 0x31);
  ScrPlot(6, 10, 0x0000);
  EXPECT_EQ(ScrPoint(6, 10), 0);
  EXPECT_EQ(vga.sequencer().map_mask(), 0x04);
  EXPECT_EQ(vga.graphics().read_map_select(), 2);

  ScrPlot(319, 199, 5);
  EXPECT_EQ(byte(3, 0x4000 + 199 * 80 + 79), 5);
  ScrPlot(320, 10, 5);  // outside the default window: nothing, not even on the next line
  EXPECT_EQ(byte(0, 0x4000 + 10 * 80 + 80), 0);
}

TEST_F(Display, AnInvertedClipWindowDrawsNothing) {
  ScrSetClip(10, 20, 5, 30);
  for (int16_t x = 0; x < 20; ++x) ScrPlot(x, 25, 9);
  for (unsigned p = 0; p < 4; ++p)
    for (uint32_t i = 0; i < 16000; ++i) ASSERT_EQ(byte(p, i), 0);
}

TEST_F(Display, PointDoesNotClipAndWrapsInsideThePlane) {
  // As an unsigned word -4 is 0xFFFC: a quarter of it is 0x3FFF, and its low two bits pick plane
  // 0.
  byte(0, 0x3FFF) = 0x77;
  EXPECT_EQ(ScrPoint(-4, 0), 0x77);
  EXPECT_EQ(vga.graphics().read_map_select(), 0);
  ScrSetDrawPage(3);
  // 0xC000 + 20000 passes 0xFFFF and wraps to 0x0E20.
  byte(1, static_cast<uint16_t>(0xC000 + 250 * 80)) = 0x42;  // past the page's last line, still in the plane
  EXPECT_EQ(ScrPoint(1, 250), 0x42);
}

}  // namespace
