// Image blocks, filled boxes, lines, outlines and the line count on a patterned draw page.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/vga_ports.h"
#include "screen_fixture.h"
#include "video/blocks.h"

namespace {

using namespace lib;
using video_test::Planes;
using Points = std::vector<std::pair<int16_t, int16_t>>;

// Exercises the drawing calls by predicting the whole screen: a test takes a snapshot, changes the
// pixels that should change, makes the call and compares, so unwanted writes show as well as
// missing ones. expected_with takes its snapshot when called, so it has to come before the drawing
// it predicts. A colour with high byte 0xFF is XORed, which exposes a pixel visited twice; with
// high byte 0 the low byte is stored. The line count draws nothing and is checked by its return
// value.
struct Blocks : video_test::ScreenTest {
  std::vector<uint8_t> read(pc::FarBuffer at, size_t count) {
    std::vector<uint8_t> bytes(count);
    prog.machine.memory().read_block(at, bytes);
    return bytes;
  }
  // The screen with colour applied once to each of the points.
  Planes expected_with(const Points& points, uint16_t colour) {
    Planes planes = snapshot();
    for (const auto& [x, y] : points) {
      uint8_t& p = pixel(planes, prog.scr.draw_offset, x, y);
      // A point listed twice is coloured twice, so with an XOR colour the lists must hold each
      // point once.
      p = coloured(p, colour);
    }
    return planes;
  }
};

TEST_F(Blocks, GetBlockStoresRowsTopDownAndPutBlockReproducesThem) {
  // One byte more than the 4 by 2 block needs; the ninth is a guard.
  const pc::FarBuffer block = prog.machine.data().allocate(9);
  prog.machine.memory().write8(block.advanced(8), 0x5A);
  ScrGetBlock(10, 10, 13, 11, block);
  std::vector<uint8_t> expected;
  for (int16_t y : {10, 11})
    for (int16_t x = 10; x <= 13; ++x) expected.push_back(pixel(x, y));
  EXPECT_EQ(read(block, 8), expected);
  EXPECT_EQ(read(block.advanced(8), 1)[0], 0x5A);  // nothing past the 8 bytes

  Planes after = snapshot();
  for (int i = 0; i < 8; ++i) pixel(after, 0, static_cast<int16_t>(100 + i % 4), static_cast<int16_t>(50 + i / 4)) = expected[i];
  ScrPutBlock(100, 50, block, 4, 2);
  expect_screen(after);
}

// Four neighbouring pixels share one address and differ by plane, so x1 modulo 4 sets the starting
// plane. The cases start on planes 0, 1, 2, 3 and 3, with widths 320, 41, 3, 316 and 1.
TEST_F(Blocks, ACapturedBlockIsDrawnBackUnchangedAtEveryPlaneAlignment) {
  const pc::FarBuffer block = *prog.machine.far_heap().allocate_zeroed(64000);
  struct Case {
    int16_t x1, y1, x2, y2;
  };
  for (const Case c : {Case{0, 0, 319, 199}, Case{1, 3, 41, 30}, Case{2, 5, 4, 5}, Case{3, 190, 318, 199},
                       Case{7, 7, 7, 7}}) {
    SCOPED_TRACE(testing::Message() << "block " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    reset_screen();
    pixel(c.x1, c.y1) = 255;  // blocks have no transparent value
    Planes original = snapshot();
    ScrGetBlock(c.x1, c.y1, c.x2, c.y2, block);
    // Without the clear, a put that drew nothing would still match the original.
    ScrClear(0);
    ScrPutBlock(c.x1, c.y1, block, static_cast<int16_t>(c.x2 - c.x1 + 1), static_cast<int16_t>(c.y2 - c.y1 + 1));
    for (int16_t y = c.y1; y <= c.y2; ++y)
      for (int16_t x = c.x1; x <= c.x2; ++x) ASSERT_EQ(pixel(x, y), pixel(original, 0, x, y)) << x << "," << y;
    EXPECT_EQ(pixel(c.x1, c.y1), 255);
  }
}

// Pixel 320 of a line has the address of pixel 0 of the next: 20 * 80 + 80 = 21 * 80.
TEST_F(Blocks, PutBlockPastTheRightEdgeRunsOntoTheNextLine) {
  const pc::FarBuffer block = prog.machine.data().allocate(4);
  prog.machine.memory().write_block(block, std::vector<uint8_t>{0xE1, 0xE2, 0xE3, 0xE4});
  Planes expected = snapshot();
  pixel(expected, 0, 318, 20) = 0xE1;
  pixel(expected, 0, 319, 20) = 0xE2;
  pixel(expected, 0, 0, 21) = 0xE3;
  pixel(expected, 0, 1, 21) = 0xE4;
  ScrPutBlock(318, 20, block, 4, 1);
  expect_screen(expected);
  // With the plane bit repeated in both halves, 0x44 rotates to 0x88, 0x11 and 0x22; four pixels
  // need three steps, none after the last.
  EXPECT_EQ(vga.sequencer().map_mask(), 0x22);  // plane 2 on, three rotations: plane 1
}

TEST_F(Blocks, PutBlockWithNoWidthOrHeightDrawsNothingAndWritesNoRegister) {
  const pc::FarBuffer block = prog.machine.data().allocate(16);
  prog.machine.memory().fill(block, 16, 0x77);
  // Leaves a register other than the map mask selected, so a map mask write by the calls would
  // show in selected().
  write_indexed(prog.machine, pc::ports::kSequencerIndex, pc::Sequencer::kMemoryMode, 0x06);
  const Planes before = snapshot();
  for (const auto& [w, h] : {std::pair<int16_t, int16_t>{0, 3}, {3, 0}, {-1, 3}, {3, -5}, {-32768, -32768}}) {
    ScrPutBlock(20, 20, block, w, h);
  }
  expect_screen(before);
  EXPECT_EQ(vga.sequencer().selected(), pc::Sequencer::kMemoryMode);
  EXPECT_EQ(vga.sequencer().map_mask(), 0x0F);
}

TEST_F(Blocks, FillBoxVisitsAtLeastItsFirstPixelAndOnlyThoseInsideTheClipWindow) {
  ScrFillBox(5, 5, 4, 4, 0x0033);
  Points single = {{5, 5}};
  expect_screen(expected_with(single, 0x0033));

  reset_screen();
  ScrFillBox(0, 0, 319, 199, 0x0007);
  for (int16_t y = 0; y < 200; ++y)
    for (int16_t x = 0; x < 320; ++x) ASSERT_EQ(pixel(x, y), 7) << x << "," << y;

  reset_screen();
  ScrSetClip(10, 10, 20, 20);
  // The box, 5 to 30 by 15 to 40, meets the window in columns 10 to 20 and rows 15 to 20: 66
  // pixels.
  Points inside;
  for (int16_t y = 15; y <= 20; ++y)
    for (int16_t x = 10; x <= 20; ++x) inside.push_back({x, y});
  const Planes expected = expected_with(inside, 0xFF81);
  ScrFillBox(5, 15, 30, 40, 0xFF81);
  expect_screen(expected);
}

// A corner at 32767 ends the loops there: nothing wraps round to the pixels before the box.
TEST_F(Blocks, BoxesReachingThirtyTwoSevenSixtySevenEndThere) {
  // An int16_t is never above 32767, so a loop on x <= x2 alone would not stop there. The lists
  // hold only the on-screen part of each box.
  Points row_tail, column_tail;
  for (int16_t x = 100; x < 320; ++x) row_tail.push_back({x, 10});
  for (int16_t y = 190; y < 200; ++y) column_tail.push_back({5, y});
  struct Case {
    int16_t x1, y1, x2, y2;
    Points painted;
  };
  const Case cases[] = {
      {100, 10, 32767, 10, row_tail},
      {5, 190, 5, 32767, column_tail},
      {32767, 10, 3, 10, {}},  // only the first pixel, off the screen
  };
  for (const Case& c : cases) {
    reset_screen();
    const Planes expected = expected_with(c.painted, 0x0009);
    ScrFillBox(c.x1, c.y1, c.x2, c.y2, 0x0009);
    expect_screen(expected);
  }

  // A whole 64 KB, so writes far past the box land in the buffer, where the count finds them.
  const pc::FarBuffer block = *prog.machine.far_heap().allocate_zeroed(0x10000);
  prog.machine.memory().fill(block, 0x10000, 0x5A);
  ScrGetBlock(32000, 3, 32767, 3, block);
  const std::vector<uint8_t> bytes = read(block, 0x10000);
  EXPECT_EQ(std::count(bytes.begin() + 768, bytes.end(), 0x5A), 0x10000 - 768);  // the 768 bytes of the box only
}

TEST_F(Blocks, LinesWalkTheBresenhamPointsEachOnceInBothDirections) {
  struct Case {
    int16_t x1, y1, x2, y2;
    Points points;
  };
  Points row_of_320;
  for (int16_t x = 0; x < 320; ++x) row_of_320.push_back({x, 0});
  // Points are in walking order, though the comparison sees only which pixels changed. From (0,0)
  // to (5,2), y is 0.4, 0.8, 1.2, 1.6 and 2 at x 1 to 5, rounding to 0, 1, 1, 2, 2.
  const Case cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // a tie steps
      {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},  // so the reverse differs at x = 1 and 3
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {2, 5, 0, 0, {{2, 5}, {2, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
      {10, 10, 6, 12, {{10, 10}, {9, 11}, {8, 11}, {7, 12}, {6, 12}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
      {7, 7, 7, 7, {{7, 7}}},
      {0, 0, 319, 0, row_of_320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
    reset_screen();
    // XOR: a point visited twice would come back unchanged.
    const Planes expected = expected_with(c.points, 0xFF5A);
    ScrLine(c.x1, c.y1, c.x2, c.y2, 0xFF5A);
    expect_screen(expected);
  }
}

// The window removes points without moving the line: the first two fall left of x = 2, the last
// two below y = 1.
TEST_F(Blocks, LinesAreClippedPointByPoint) {
  ScrSetClip(2, 0, 319, 1);
  const Planes expected = expected_with({{2, 1}, {3, 1}}, 0x0044);  // of (0,0) (1,0) (2,1) (3,1) (4,2) (5,2)
  ScrLine(0, 0, 5, 2, 0x0044);
  expect_screen(expected);
}

TEST_F(Blocks, LineDiffCountsTheWalkedPointsThatDifferUnclipped) {
  for (int16_t x = 0; x < 10; ++x) pixel(x, 20) = static_cast<uint8_t>(x == 2 || x == 5 || x == 9 ? 0x42 : 0x41);
  ScrSetClip(100, 100, 101, 101);  // the count reads outside the clip window all the same
  EXPECT_EQ(ScrLineDiff(0, 20, 9, 20, 0x42), 7);
  EXPECT_EQ(ScrLineDiff(9, 20, 0, 20, 0x41), 3);
  EXPECT_EQ(ScrLineDiff(2, 20, 2, 20, 0x42), 0);
  EXPECT_EQ(ScrLineDiff(2, 20, 2, 20, 0x41), 1);
  EXPECT_EQ(ScrLineDiff(0, 20, 9, 20, 0x142), 10);  // above 255 differs from every pixel

  // The same walk as ScrLine, ties included: only the forward walk passes (1, 1) and (3, 2).
  for (const auto& [x, y] : Points{{0, 0}, {2, 1}, {4, 2}}) pixel(x, y) = 0x10;
  pixel(1, 1) = 0x99;
  pixel(3, 2) = 0x99;
  pixel(3, 1) = 0x98;
  pixel(1, 0) = 0x98;
  // Forward reads 0x10, 0x99, 0x10, 0x99, 0x10, so three differ from 0x99. The reverse walk meets
  // 0x98 where this one meets 0x99, so all five differ from 0x99 and three from 0x98.
  EXPECT_EQ(ScrLineDiff(0, 0, 4, 2, 0x99), 3);
  EXPECT_EQ(ScrLineDiff(4, 2, 0, 0, 0x99), 5);
  EXPECT_EQ(ScrLineDiff(4, 2, 0, 0, 0x98), 3);
}

// The rows include the corners and the columns leave them out, so each point comes once, as long
// as x1 < x2 and y1 < y2. For 10 to 20 by 10 to 15 that is 22 + 8 = 30 points.
Points outline(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Points points;
  for (int16_t x = x1; x <= x2; ++x) points.insert(points.end(), {{x, y1}, {x, y2}});
  for (int16_t y = static_cast<int16_t>(y1 + 1); y < y2; ++y) points.insert(points.end(), {{x1, y}, {x2, y}});
  return points;
}

TEST_F(Blocks, BoxOutlinesEndAsAfterOnePlotOfEachPixel) {
  const Points box = outline(10, 10, 20, 15);
  ASSERT_EQ(box.size(), 30u);
  for (uint16_t colour : {0xFF0F, 0x0F30, 0x00C3}) {
    SCOPED_TRACE(testing::Message() << "colour " << std::hex << colour);
    reset_screen();
    const Planes expected = expected_with(box, colour);
    ScrBox(10, 10, 20, 15, colour);
    expect_screen(expected);
  }
  reset_screen();
  const Planes expected = expected_with(box, 0xFF0F);
  ScrBox(20, 15, 10, 10, 0xFF0F);  // corners given the other way round: the same outline
  expect_screen(expected);
}

// Any even number of XORs restores a pixel, so this alone would not show a corner plotted twice
// per box; the test above does.
TEST_F(Blocks, AnXorBoxDrawnTwiceRestoresTheScreen) {
  const Planes before = snapshot();
  ScrBox(10, 10, 20, 15, 0xFF0F);
  ScrBox(10, 10, 20, 15, 0xFF0F);
  expect_screen(before);
}

// Top and bottom are the same row here. XORing it once for each edge would leave it unchanged, so
// the two edges must not both be drawn.
TEST_F(Blocks, AFlatBoxIsOneLine) {
  Points line;
  for (int16_t x = 10; x <= 20; ++x) line.push_back({x, 10});
  const Planes expected = expected_with(line, 0xFF21);
  ScrBox(10, 10, 20, 10, 0xFF21);
  expect_screen(expected);
}

}  // namespace
