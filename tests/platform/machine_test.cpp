// Memory, far heap, keyboard, the display timeline and the console of the modelled PC.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/us_keyboard.h"

namespace {

// Takes every frame's picture, and counts the beeps and the turns of each kind.
struct Recorder : pc::HostSeam {
  std::vector<pc::Frame> frames;
  int beeps = 0;
  std::map<pc::WaitReason, int> turns;
  void attach(pc::Machine& m) {
    m.set_host(this);
    m.set_picture_demand({.every_frame = true});
  }
  void take_turn(pc::Machine&, pc::HostTurn& turn) override {
    frames.insert(frames.end(), turn.pictures.begin(), turn.pictures.end());
    beeps += turn.beeps;
    ++turns[turn.reason];
  }
};

TEST(Memory, FarBuffersWithTheSameLinearAddressNameTheSameByte) {
  pc::Machine m;
  m.memory().write8({0x1000, 0x0010}, 0x5A);
  EXPECT_EQ(m.memory().read8({0x1001, 0x0000}), 0x5A);
  EXPECT_EQ(pc::FarBuffer::from_u32(0x12345678).segment, 0x1234);
  EXPECT_EQ((pc::FarBuffer{0x1234, 0x5678}.to_u32()), 0x12345678u);
  // A word at the end of a segment takes its high byte from offset 0 of the same segment.
  m.memory().write16({0x3000, 0xFFFF}, 0xBBAA);
  EXPECT_EQ(m.memory().read8({0x3000, 0x0000}), 0xBB);
}

TEST(FarHeap, GivesZeroFilledBlocksUntilUsedUp) {
  pc::Machine m({.far_heap_paragraphs = 0x100});  // 4 KiB
  m.memory().fill({0x2000, 0}, 64, 0xFF);
  const auto block = m.far_heap().allocate_zeroed(2000);
  ASSERT_TRUE(block);
  EXPECT_EQ(m.memory().read8(*block), 0);
  const auto second = m.far_heap().allocate_zeroed(2000);
  ASSERT_TRUE(second);
  EXPECT_GE(second->linear(), block->linear() + 2000);
  EXPECT_FALSE(m.far_heap().allocate_zeroed(200));
}

TEST(Keyboard, HoldsFifteenKeysAndDropsTheSixteenthWithABeep) {
  pc::Machine m;
  Recorder host;
  host.attach(m);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(m.type_key(pc::keystroke(0x02, static_cast<uint8_t>('a' + i))));
  EXPECT_FALSE(m.type_key(pc::keystroke(0x10, 'z')));
  EXPECT_EQ(host.beeps, 0) << "the beep is heard at the host's next turn";
  for (int i = 0; i < 15; ++i) EXPECT_EQ(m.read_key_text(), std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(m.read_key_text(), "");
  EXPECT_EQ(host.beeps, 1);
}

TEST(Keyboard, ExtendedKeysReadAsCodeZeroAndTheScanCode) {
  pc::Machine m;
  m.type_key(pc::extended_keystroke(0x4B));  // Left
  m.type_key(pc::keystroke(0x4D, 0xE0));  // Right: the grey arrow of an enhanced keyboard
  m.type_key(pc::keystroke(0x10, 'Q'));
  EXPECT_EQ(m.read_key_text(), std::string("\0\x4B", 2));
  EXPECT_EQ(m.read_key_text(), std::string("\0\x4D", 2));
  EXPECT_EQ(m.read_key_text(), "Q");
}

TEST(UsKeyboard, EachPlaceOnceAndTheKeysAPcTypistKnows) {
  std::set<int> usages;
  std::set<std::string_view> names;
  for (const pc::UsKey& key : pc::us_keys()) {
    EXPECT_TRUE(usages.insert(key.usb_usage).second) << key.position;
    EXPECT_TRUE(names.insert(key.position).second) << key.position;
    EXPECT_EQ(pc::us_key_named(key.position), &key);
  }
  struct Case {
    char character;
    uint16_t keystroke;
  };
  for (const Case c : {Case{'a', 0x1E61}, Case{'Q', 0x1051}, Case{'\\', 0x2B5C}, Case{'|', 0x2B7C}, Case{'~', 0x297E},
                       Case{' ', 0x3920}, Case{'\r', 0x1C0D}, Case{'\x1B', 0x011B}, Case{'0', 0x0B30}, Case{'\x01', 0x0001}}) {
    EXPECT_EQ(pc::character_keystroke(c.character), c.keystroke) << int(c.character);
  }
  EXPECT_EQ(pc::us_key_named("ArrowLeft")->scan, 0x4B);
  EXPECT_EQ(pc::us_key_named("Numpad7")->scan, 0x47);  // as Home
  EXPECT_EQ(pc::us_key_at_usage(4)->plain, 'a');  // the first USB usage of a key
  EXPECT_EQ(pc::us_key_named("CapsLock"), nullptr);
}

TEST(Console, BellThroughDirectConsoleOutputBeeps) {
  pc::Machine m;
  Recorder host;
  host.attach(m);
  pc::Registers r;
  r.ax = 0x0600;
  r.dx = 0x0007;
  m.int21(r);
  EXPECT_EQ(host.beeps, 1);
}

struct Timeline : ::testing::Test {
  pc::Machine m{{.flip_interval = 0}};
  Recorder host;
  void SetUp() override {
    host.attach(m);
    pc::Registers r;
    r.ax = 0x0013;
    m.int10(r);
    m.vga().plane(0)[0] = 1;       // page 0, pixel (0, 0) in chained layout
    m.vga().plane(0)[0x4000] = 2;  // what a start address of 0x1000 shows there
  }
  void set_start_high(uint8_t value) {
    m.out8(0x3D4, 0x0C);
    m.out8(0x3D5, value);
  }
};

TEST_F(Timeline, AStartAddressWrittenMidFrameIsFirstSeenInTheNextFrame) {
  m.wait_until(pc::Display::frame_start(3) + 5'000'000);  // inside frame 3
  const size_t frames_before = host.frames.size();
  set_start_high(0x10);
  EXPECT_EQ(host.frames.size(), frames_before);
  EXPECT_EQ(host.frames.back().pixels[0], 1);  // frame 3 keeps the old page
  m.wait_for_next_frame();
  EXPECT_EQ(host.frames.back().number, 4u);
  EXPECT_EQ(host.frames.back().pixels[0], 2);
}

TEST_F(Timeline, PicturesAreRenderedOnlyOnDemandAndTheHostIsCalledOnlyAtWaits) {
  m.set_picture_demand({});
  m.wait_for_next_frame();  // hands over what was queued while it was demanded
  host.frames.clear();
  m.wait_until(pc::Display::frame_start(5));
  EXPECT_TRUE(host.frames.empty());
  const int turns = host.turns[pc::WaitReason::kTime];
  EXPECT_GE(turns, 5);
  m.out8(0x3D4, 0x0D);  // a register write that changes nothing shown is no wait
  m.out8(0x3D5, 0x00);
  EXPECT_EQ(host.turns[pc::WaitReason::kTime], turns);
  const pc::Frame now = m.picture();
  EXPECT_EQ(now.number, 5u);
  EXPECT_EQ(now.pixels[0], 1);
}

TEST_F(Timeline, TheLastGraphicsPictureOutlivesTheReturnToTextMode) {
  m.set_picture_demand({.last_before_text_mode = true});
  m.wait_for_next_frame();
  EXPECT_EQ(m.last_graphics_picture()->pixels[0], 1);
  pc::Registers r;
  r.ax = 0x0003;
  m.int10(r);
  const std::optional<pc::Frame> kept = m.last_graphics_picture();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->graphics);
  EXPECT_EQ(kept->pixels[0], 1);
  EXPECT_FALSE(m.picture().graphics);
}

TEST_F(Timeline, TheLastTurnHandsOverWhatIsStillQueued) {
  m.wait_for_next_frame();
  const size_t frames = host.frames.size();
  m.beep();
  m.clock().spend(pc::Display::frame_start(1));  // a frame becomes due without a wait
  EXPECT_EQ(host.beeps, 0);
  m.flush_to_host();
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.frames.size(), frames + 1);
}

TEST(WallClock, StandsStillWhilePaused) {
  pc::WallClock clock;
  clock.pause();
  const pc::Nanoseconds paused_at = clock.now();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(clock.now(), paused_at);
  clock.resume();
  EXPECT_LT(clock.now() - paused_at, 20'000'000) << "the time paused is not PC time";
}

TEST_F(Timeline, WaitingForTheEndOfBlankingAlwaysEnds) {
  for (int i = 0; i < 1000; ++i) {
    while (m.in8(0x3DA) & 0x01) {
    }
    while (!(m.in8(0x3DA) & 0x08)) {  // and the vertical retrace comes round too
    }
  }
  EXPECT_GT(host.frames.size(), 900u);
}

TEST_F(Timeline, FramesCarryThePaletteWidenedFromTheDac) {
  m.vga().dac().set_colour(1, {63, 32, 0});
  m.wait_for_next_frame();
  EXPECT_EQ(host.frames.back().palette[1], (std::array<uint8_t, 3>{255, 130, 0}));
}

// Frames in a row showing the same picture, for a machine whose program flips between two pages
// `flips` times, as fast as the pacing lets it.
std::vector<size_t> frames_per_page(pc::Nanoseconds interval, int flips) {
  pc::Machine m{{.flip_interval = interval}};
  Recorder host;
  host.attach(m);
  pc::Registers r;
  r.ax = 0x0013;
  m.int10(r);
  m.vga().crtc().select(pc::Crtc::kUnderlineLocation);
  m.vga().crtc().write(0x00);
  m.vga().crtc().select(pc::Crtc::kModeControl);
  m.vga().crtc().write(0xE3);  // byte addressing: start 0x4000 shows plane byte 0x4000 at (0, 0)
  m.vga().plane(0)[0x0000] = 1;
  m.vga().plane(0)[0x4000] = 2;
  for (int flip = 0; flip < flips; ++flip) {
    m.out8(0x3D4, 0x0C);
    m.out8(0x3D5, flip % 2 == 0 ? 0x40 : 0x00);
  }
  m.hold_for_pacing();
  std::vector<size_t> runs;
  for (size_t i = 0; i < host.frames.size(); ++i) {
    if (i == 0 || host.frames[i].pixels[0] != host.frames[i - 1].pixels[0]) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

// A pace of a whole number of frames shows every page for that many; any other keeps its rate on
// average, each page up at the first frame at or after its time.
TEST(Pacing, PagesKeepToTheirScheduleOnTheSeventyHertzDisplay) {
  using Runs = std::vector<size_t>;
  struct Case {
    pc::Nanoseconds interval;
    Runs runs;  // of the pages between the first and the last, which stay as long as they like
  };
  const Case cases[] = {
      {100'000'000, {7, 7, 7, 7, 7, 7}},   // 10 a second
      {1'000'000'000 / 35, {2, 2, 2, 2, 2, 2}},
      {1'000'000'000 / 14, {5, 5, 5, 5, 5, 5}},
      {50'000'000, {3, 4, 3, 4, 3, 4}},    // 20 a second: 3.5 frames a page
      {20'000'000, {1, 2, 1, 1, 2, 1}},    // 50 a second: 1.4
      {1'000'000'000 / 30, {2, 2, 3, 2, 2, 3}},
      {0, {1, 1, 1, 1, 1, 1}},             // as fast as the display allows
  };
  for (const Case& c : cases) {
    const Runs runs = frames_per_page(c.interval, 8);
    ASSERT_EQ(runs.size(), 9u) << "interval " << c.interval;
    EXPECT_EQ(Runs(runs.begin() + 1, runs.begin() + 7), c.runs) << "interval " << c.interval;
  }
}

TEST(Pacing, FiftyPagesASecondTakeOneSecondOfFrames) {
  const std::vector<size_t> runs = frames_per_page(20'000'000, 52);
  size_t frames = 0;
  for (size_t page = 1; page <= 50; ++page) frames += runs[page];
  EXPECT_EQ(frames, 70u);
}

}  // namespace
