// Sprite sets: the table entries and headers in PC memory, and SprDraw's clipping, mirroring,
// transparency, wrap-around and the Map Mask it leaves behind.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "screen_fixture.h"
#include "helpers/frame_file.h"
#include "video/spr.h"

namespace {

using namespace lib;
using video_test::Planes;

// Every pixel of a frame distinct: row * width + column + 1 (frames stay below 255 pixels).
FrameImage numbered_frame(int16_t width, int16_t height, uint8_t first = 1) {
  FrameImage f;
  f.width = width;
  f.height = height;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) f.pixels.push_back(static_cast<uint8_t>(first + r * width + c));
  return f;
}

struct Sprites : video_test::ScreenTest {
  pc::FarBuffer table, data;

  void SetUp() override {
    ScreenTest::SetUp();
    table = prog.machine.data().allocate(48);
    data = *prog.machine.far_heap().allocate_zeroed(65534);
    SprSetTable(table);
    SprSetData(0, data);
  }

  void reset() {
    reset_screen();
    SprSetTable(table);
    SprSetData(0, data);
    SprSetFacing(0, 0);
  }

  void load(std::vector<FrameImage> frames) {
    const std::vector<uint8_t> file = encode_sprite_file({0, std::move(frames)});
    prog.machine.memory().write_block(data, std::span(file).subspan(kFramePrefixBytes));
  }

  // The screen after drawing `frame` with its left edge at (x, y): source column c of row r on column
  // x + c as stored, x + width - 1 - c mirrored; transparent bytes and pixels outside `clip` left alone.
  Planes expected_after(const FrameImage& frame, int16_t x, int16_t y, bool mirrored,
                        const ClipWindow& clip = {}) {
    Planes planes = snapshot();
    for (int r = 0; r < frame.height; ++r) {
      for (int c = 0; c < frame.width; ++c) {
        const int sx = x + (mirrored ? frame.width - 1 - c : c), sy = y + r;
        const uint8_t byte = frame.pixels[static_cast<size_t>(r * frame.width + c)];
        if (byte == 255 || sx < clip.x1 || sx > clip.x2 || sy < clip.y1 || sy > clip.y2) continue;
        pixel(planes, prog.scr.draw_offset, static_cast<int16_t>(sx), static_cast<int16_t>(sy)) = byte;
      }
    }
    return planes;
  }
};

TEST_F(Sprites, EdgeFramesDrawTheRowBytesOfTheWorkedExamples) {
  struct Case {
    const char* name;
    int16_t set_facing, x;
    int16_t first_column;
    std::vector<int> row_bytes;  // in screen column order
    uint8_t last_mask;
  };
  const Case cases[] = {
      {"mirrored at the left edge", 1, -3, 0, {6, 5, 4, 3, 2, 1, 0}, 0x44},
      {"as stored at the left edge", 0, -3, 0, {3, 4, 5, 6, 7, 8, 9}, 0x44},
      {"as stored at the right edge", 0, 315, 315, {0, 1, 2, 3, 4}, 0x88},
      {"mirrored at the right edge", 1, 315, 315, {9, 8, 7, 6, 5}, 0x88},
  };
  const FrameImage frame = numbered_frame(10, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    load({frame});
    SprSetFacing(0, c.set_facing);
    Planes expected = snapshot();
    for (int r = 0; r < 4; ++r)
      for (size_t i = 0; i < c.row_bytes.size(); ++i)
        pixel(expected, 0, static_cast<int16_t>(c.first_column + i), static_cast<int16_t>(50 + r)) =
            frame.pixels[static_cast<size_t>(r * 10 + c.row_bytes[i])];
    SprDraw(0, 0, c.x, 50);
    expect_screen(expected);
    EXPECT_EQ(vga.sequencer().selected(), pc::Sequencer::kMapMask);
    EXPECT_EQ(vga.sequencer().map_mask(), c.last_mask);
  }
}

TEST_F(Sprites, MirrorsExactlyWhenTheFacingsXorToOne) {
  struct Case {
    int16_t set_facing;
    uint16_t natural_facing;
    bool mirrored;
  };
  const Case cases[] = {{0, 0, false}, {1, 0, true},        {1, 1, false},      {0, 1, true},
                        {3, 2, true},  {2, 0, false},       {-1, 0xFFFE, true}, {1, 0x0100, false},
                        {-1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "set facing " << c.set_facing << ", natural facing " << c.natural_facing);
    reset();
    FrameImage frame = numbered_frame(10, 4);
    frame.natural_facing = static_cast<int16_t>(c.natural_facing);
    load({frame});
    SprSetFacing(0, c.set_facing);
    const Planes expected = expected_after(frame, 101, 60, c.mirrored);
    SprDraw(0, 0, 101, 60);
    expect_screen(expected);
  }
}

TEST_F(Sprites, OffsetsMoveTheFrameAndTheMirroredOffsetOnlyWhenMirrored) {
  FrameImage frame = numbered_frame(6, 3);
  frame.x_offset = 4;
  frame.y_offset = -5;
  frame.mirrored_x_offset = -2;
  for (const auto& [facing, left_edge] : {std::pair<int16_t, int16_t>{0, 104}, {1, 102}}) {
    SCOPED_TRACE(testing::Message() << "facing " << facing);
    reset();
    load({frame});
    SprSetFacing(0, facing);
    const Planes expected = expected_after(frame, left_edge, 45, facing == 1);
    SprDraw(0, 0, 100, 50);
    expect_screen(expected);
  }
}

TEST_F(Sprites, AFrameWiderAndTallerThanTheClipWindowIsCutOnAllSides) {
  const ClipWindow clip{10, 20, 17, 25};
  const FrameImage frame = numbered_frame(18, 13);  // columns 5 to 22, rows 15 to 27
  for (int16_t facing : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "facing " << facing);
    reset();
    load({frame});
    SprSetFacing(0, facing);
    ScrSetClip(clip.x1, clip.y1, clip.x2, clip.y2);
    Planes expected = snapshot();
    for (int16_t y = 20; y <= 25; ++y)
      for (int16_t x = 10; x <= 17; ++x) {
        const int column = facing == 0 ? x - 5 : 17 - (x - 5);  // as stored from source column x1 - x on
        pixel(expected, 0, x, y) = frame.pixels[static_cast<size_t>((y - 15) * 18 + column)];
      }
    SprDraw(0, 0, 5, 15);
    expect_screen(expected);
  }
}

TEST_F(Sprites, AFrameWhollyOutsideTheClipWindowTouchesNothing) {
  load({numbered_frame(10, 4)});
  prog.machine.out8(pc::ports::kSequencerIndex, pc::Sequencer::kMemoryMode);
  const Planes before = snapshot();
  for (const auto& [x, y] : {std::pair<int16_t, int16_t>{-10, 50}, {320, 50}, {100, -4}, {100, 200}}) {
    for (int16_t facing : {0, 1}) {
      SprSetFacing(0, facing);
      SprDraw(0, 0, x, y);
    }
  }
  expect_screen(before);
  EXPECT_EQ(vga.sequencer().selected(), pc::Sequencer::kMemoryMode);
  EXPECT_EQ(vga.sequencer().map_mask(), 0x0F);
}

// Right or bottom edges past 32767 would wrap to negative sums in 16 bits and escape the cut.
TEST_F(Sprites, AFrameWhoseFarEdgePassesTheSixteenBitRangeTouchesNothing) {
  load({numbered_frame(20, 4), numbered_frame(2, 120)});
  const Planes before = snapshot();
  struct Case {
    uint16_t frame;
    int16_t x, y;
  };
  for (const Case& c : {Case{0, 32760, 10}, Case{1, 10, 32700}, Case{0, 32767, 32767}, Case{1, -32768, 32690}}) {
    for (int16_t facing : {0, 1}) {
      SprSetFacing(0, facing);
      SprDraw(0, c.frame, c.x, c.y);
    }
  }
  expect_screen(before);
}

TEST_F(Sprites, ColourTwoFiftyFiveIsNeverWrittenAndTheMaskStillSteps) {
  FrameImage frame = numbered_frame(6, 3);
  for (size_t c = 0; c < 6; ++c) frame.pixels[c] = 255;
  frame.pixels[7] = 254;
  frame.pixels[9] = 255;
  for (size_t c = 12; c < 18; ++c) frame.pixels[c] = 255;  // the last row too: its masks are still written
  load({frame});
  const Planes expected = expected_after(frame, 101, 80, false);
  SprDraw(0, 0, 101, 80);
  expect_screen(expected);
  EXPECT_EQ(pixel(102, 81), 254);
  EXPECT_EQ(vga.sequencer().map_mask(), 0x44);  // plane 1 on, five rotations: plane 2
}

TEST_F(Sprites, FramesAreFoundByTheirHeaderAtSixteenBytesEach) {
  const std::vector<FrameImage> frames = {numbered_frame(5, 5, 1), numbered_frame(7, 2, 30),
                                          numbered_frame(4, 9, 50)};
  load(frames);
  std::vector<uint8_t> header(16), at_32(16);
  const pc::FarBuffer out = prog.machine.data().allocate(16);
  SprGetHeader(0, 2, out);
  prog.machine.memory().read_block(out, header);
  prog.machine.memory().read_block(data.advanced(32), at_32);
  EXPECT_EQ(header, at_32);
  const Planes expected = expected_after(frames[2], 40, 40, false);
  SprDraw(0, 2, 40, 40);
  expect_screen(expected);
}

TEST_F(Sprites, PutHeaderThenGetHeaderGivesTheSixteenBytesAndTheNextDrawUsesThem) {
  load({numbered_frame(4, 4), numbered_frame(4, 4, 100)});
  // Frame 1 becomes frame 0's rows read as 2 by 8, moved by (3, -1), with a reserved word of 0xBEEF.
  const std::vector<uint8_t> bytes = {32, 0, 2, 0, 8, 0, 3, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0xEF, 0xBE};
  const pc::FarBuffer source = prog.machine.data().allocate(16), back = prog.machine.data().allocate(16);
  prog.machine.memory().write_block(source, bytes);
  SprPutHeader(0, 1, source);
  std::vector<uint8_t> in_set(16), read_back(16);
  prog.machine.memory().read_block(data.advanced(16), in_set);
  SprGetHeader(0, 1, back);
  prog.machine.memory().read_block(back, read_back);
  EXPECT_EQ(in_set, bytes);
  EXPECT_EQ(read_back, bytes);

  const Planes expected = expected_after(numbered_frame(2, 8), 63, 69, false);  // the same 16 bytes
  SprDraw(0, 1, 60, 70);
  expect_screen(expected);
}

TEST_F(Sprites, EntriesHoldTheDataAddressAndFacingAndLeaveTheReservedWord) {
  prog.machine.memory().fill(table, 48, 0xA5);
  SprSetData(2, {0x3456, 0x0012});
  SprSetFacing(2, -2);
  std::vector<uint8_t> entry(8);
  prog.machine.memory().read_block(table.advanced(16), entry);
  EXPECT_EQ(entry, (std::vector<uint8_t>{0x12, 0x00, 0x56, 0x34, 0xFE, 0xFF, 0xA5, 0xA5}));
  EXPECT_EQ(SprGetData(2), (pc::FarBuffer{0x3456, 0x0012}));
  EXPECT_EQ(SprGetFacing(2), -2);
  EXPECT_EQ(SprGetFacing(1), static_cast<int16_t>(0xA5A5));  // untouched neighbours
}

TEST(SpritesBeforeTheTableIsSet, TheTableIsAtTheStartOfPageThree) {
  Program prog;
  ScrInit();
  SprSetData(1, {0x2000, 0x0010});  // entry 1 is 8 bytes into the table, written to all four planes
  for (unsigned p = 0; p < 4; ++p) {
    const auto& plane = prog.machine.vga().plane(p);
    EXPECT_EQ((std::vector<uint8_t>{plane[0xC008], plane[0xC009], plane[0xC00A], plane[0xC00B]}),
              (std::vector<uint8_t>{0x10, 0x00, 0x00, 0x20}));
  }
  EXPECT_EQ(SprGetData(1), (pc::FarBuffer{0x2000, 0x0010}));
}

TEST_F(Sprites, TableHeaderAndRowAddressesWrapInsideTheirSegments) {
  // The table's first word, the set's header and its rows all cross the end of their segments.
  pc::Memory& m = prog.machine.memory();
  SprSetTable({0x1000, 0xFFFF});
  SprSetData(0, {0x3000, 0xFFF0});
  SprSetFacing(0, 0x3130);
  EXPECT_EQ(m.read8({0x1000, 0xFFFF}), 0xF0);
  EXPECT_EQ(m.read8({0x1000, 0x0000}), 0xFF);
  EXPECT_EQ(m.read16({0x1000, 0x0001}), 0x3000);
  EXPECT_EQ(m.read16({0x1000, 0x0003}), 0x3130);
  // Header at 0x3000:0xFFF0, natural facing 0x3130 (drawn as stored); pixel offset 0x000C puts row 0 on
  // the header's last four bytes, 0xFFFC to 0xFFFF, and then on 0x0000 to 0x0003 of the same segment.
  const std::vector<uint8_t> header = {0x0C, 0, 8, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x31, 0x32, 0x33};
  m.write_block({0x3000, 0xFFF0}, header);
  for (uint16_t i = 0; i < 12; ++i) m.write8({0x3000, i}, static_cast<uint8_t>(0x90 + i));
  m.fill({0x4000, 0}, 16, 0x11);  // where the rows would run on without the wrap
  SprDraw(0, 0, 20, 30);
  const uint8_t row0[8] = {0x30, 0x31, 0x32, 0x33, 0x90, 0x91, 0x92, 0x93};
  for (int16_t c = 0; c < 8; ++c) {
    EXPECT_EQ(pixel(static_cast<int16_t>(20 + c), 30), row0[c]) << "column " << c;
    EXPECT_EQ(pixel(static_cast<int16_t>(20 + c), 31), 0x94 + c) << "column " << c;
  }
}

TEST_F(Sprites, DestinationAddressesWrapInsidePlanes) {
  load({numbered_frame(8, 2)});
  ScrSetDrawPage(3);
  ScrSetClip(0, 0, 319, 400);
  SprDraw(0, 0, 0, 204);  // line 204 of page 3 starts at 0xFFC0; line 205 wraps to 0x0010
  for (unsigned c = 0; c < 8; ++c) {
    EXPECT_EQ(vga.plane(c & 3)[0xFFC0 + c / 4], 1 + c);
    EXPECT_EQ(vga.plane(c & 3)[0x0010 + c / 4], 9 + c);
  }
}

// Any placement whose sums stay in the 16-bit range: the pixels are exactly the frame's, mirrored when asked,
// cut to the clip window, and nothing else on any page changes.
TEST_F(Sprites, RandomPlacementsMatchTheColumnMappingInsideTheClipWindow) {
  std::mt19937 random(12345);
  const auto in = [&](int lo, int hi) { return static_cast<int16_t>(std::uniform_int_distribution<int>(lo, hi)(random)); };
  for (int round = 0; round < 400; ++round) {
    reset();
    FrameImage frame;
    frame.width = in(-2, 30);
    frame.height = in(-2, 20);
    frame.x_offset = in(-20, 20);
    frame.y_offset = in(-20, 20);
    frame.mirrored_x_offset = in(-20, 20);
    frame.natural_facing = in(0, 3);
    if (frame.width > 0 && frame.height > 0) {
      for (int i = 0; i < frame.width * frame.height; ++i) frame.pixels.push_back(static_cast<uint8_t>(in(1, 255)));
    }
    const int16_t set_facing =
        in(0, 2) == 0 ? in(-1, 3) : static_cast<int16_t>(frame.natural_facing ^ in(0, 1));
    const ClipWindow clip{in(0, 200), in(-4, 150), in(100, 330), in(50, 203)};
    // Mostly across an edge of the clip window, where the clipping arithmetic is at work.
    const auto near = [&](int16_t low_edge, int16_t high_edge, int16_t size, int lo, int hi) {
      switch (in(0, 2)) {
        case 0: return static_cast<int16_t>(low_edge + in(-size - 2, 2));
        case 1: return static_cast<int16_t>(high_edge + in(-size - 2, 2));
        default: return in(lo, hi);
      }
    };
    const int16_t x = static_cast<int16_t>(near(clip.x1, clip.x2, frame.width, -40, 340) - frame.x_offset);
    const int16_t y = static_cast<int16_t>(near(clip.y1, clip.y2, frame.height, -30, 220) - frame.y_offset);
    ScrSetDrawPage(static_cast<uint16_t>(in(0, 3)));
    ScrSetClip(clip.x1, clip.y1, clip.x2, clip.y2);
    load({frame});
    SprSetFacing(0, set_facing);
    const bool mirrored = (static_cast<uint16_t>(set_facing) ^ static_cast<uint16_t>(frame.natural_facing)) == 1;
    const int16_t left = static_cast<int16_t>(x + frame.x_offset + (mirrored ? frame.mirrored_x_offset : 0));
    const Planes expected =
        frame.pixels.empty() ? snapshot() : expected_after(frame, left, static_cast<int16_t>(y + frame.y_offset), mirrored, clip);
    SprDraw(0, 0, x, y);
    SCOPED_TRACE(testing::Message() << "round " << round << ": " << frame.width << " by " << frame.height << " at ("
                                    << left << ", " << y + frame.y_offset << ")" << (mirrored ? " mirrored" : "")
                                    << ", clip " << clip.x1 << "," << clip.y1 << " to " << clip.x2 << "," << clip.y2);
    expect_screen(expected);
    if (HasFailure()) return;
  }
}

}  // namespace
