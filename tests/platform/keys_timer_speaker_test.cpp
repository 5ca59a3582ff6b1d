// The PC's keys going down and up, its timer and BIOS ticks, and its speaker, as a program sees them
// through ports, the BIOS data area and the BIOS.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/bios_data_area.h"
#include "platform/machine.h"
#include "platform/us_keyboard.h"

namespace {

namespace bda = pc::bios_data;
// PC times are counted in nanoseconds, so the tests multiply this to write times in milliseconds.
constexpr pc::Nanoseconds kMs = 1'000'000;

// Keeps what the speaker played; runs a function at each keyboard look.
struct Listener : pc::HostSeam {
  // Changes pile up over all of the host's turns, so a test can check a whole run by index.
  std::vector<pc::SpeakerChange> heard;
  std::function<void(pc::Machine&)> at_look;
  void take_turn(pc::Machine& m, pc::HostTurn& turn) override {
    heard.insert(heard.end(), turn.speaker.begin(), turn.speaker.end());
    // Turns with another wait reason leave at_look alone, and a test that sets no function gets a
    // listener that only records.
    if (turn.reason == pc::WaitReason::kKeyboard && at_look) at_look(m);
  }
};

// The make codes of a PC keyboard, written here from the hardware.
constexpr pc::MakeCode kLeftShift{0x2A}, kRightCtrl{0x1D, true}, kCapsLock{0x3A}, kGreyLeft{0x4B, true},
    kPadLeft{0x4B}, kA{0x1E};

TEST(Keys, MakeAndBreakCodesReachPort60AndTheKeyStateWithoutTyping) {
  pc::Machine m;
  m.press_key(kGreyLeft);
  // The port gives the plain scan code, the same byte for the grey arrow and the keypad's 4, so
  // only key_down can tell the two apart.
  EXPECT_EQ(m.in8(0x60), 0x4B);
  EXPECT_TRUE(m.key_down(kGreyLeft));
  EXPECT_FALSE(m.key_down(kPadLeft)) << "the keypad's 4 is another key at the same scan code";
  EXPECT_TRUE(m.keyboard().empty()) << "a key pressed is typed only by the host";
  m.press_key(kA);
  m.release_key(kGreyLeft);
  // A break code is the make code with bit 7 set: 0x4B becomes 0xCB.
  EXPECT_EQ(m.in8(0x60), 0x4B | 0x80);
  EXPECT_FALSE(m.key_down(kGreyLeft));
  EXPECT_TRUE(m.key_down(kA)) << "two keys are down at once, and one coming up leaves the other";
  m.release_all_keys();
  EXPECT_FALSE(m.key_down(kA));
}

TEST(Keys, TheBiosFlagsFollowTheModifiersAndTheLocksTurnOverOncePerPress) {
  pc::Machine m;
  pc::Memory& memory = m.memory();
  m.press_key(kLeftShift);
  m.press_key(kRightCtrl);
  // This byte has one Ctrl bit for both Ctrl keys; the two checks below look at the bits that tell
  // the sides apart.
  EXPECT_EQ(memory.read8(bda::kShiftFlags), bda::shift::kLeftShift | bda::shift::kCtrl);
  EXPECT_EQ(memory.read8(bda::kKeyboardFlags3) & 0x04, 0x04) << "the right Ctrl's own bit";
  EXPECT_EQ(memory.read8(bda::kShiftFlags2) & 0x01, 0) << "not the left Ctrl's";
  m.release_key(kRightCtrl);
  m.release_key(kLeftShift);
  EXPECT_EQ(memory.read8(bda::kShiftFlags), 0);

  m.press_key(kCapsLock);
  // A press with no release before it must not turn the lock over, or this second one would switch
  // it off again.
  m.press_key(kCapsLock);  // the keyboard repeating the held key
  EXPECT_EQ(memory.read8(bda::kShiftFlags), bda::shift::kCapsLock);
  EXPECT_EQ(memory.read8(bda::kShiftFlags2), bda::shift::kCapsLock) << "held";
  EXPECT_EQ(memory.read8(bda::kKeyboardLeds), 0x04);
  m.release_key(kCapsLock);
  m.press_key(kCapsLock);
  m.release_key(kCapsLock);
  EXPECT_EQ(memory.read8(bda::kShiftFlags), 0) << "the second press turns it off";
}

TEST(Keys, TheTypeAheadBufferLivesInTheBiosDataArea) {
  pc::Machine m;
  pc::Memory& memory = m.memory();
  EXPECT_EQ(memory.read16(bda::kKeyBufferHead), 0x1E);
  m.type_key(pc::character_keystroke('x'));
  // Offsets count from the BIOS data segment. One keystroke is a 16-bit word, so the tail moves
  // from 0x1E to 0x20, and head equal to tail means empty.
  EXPECT_EQ(memory.read16({bda::kSegment, 0x1E}), pc::character_keystroke('x'));
  EXPECT_EQ(memory.read16(bda::kKeyBufferTail), 0x20);
  memory.write16(bda::kKeyBufferHead, memory.read16(bda::kKeyBufferTail));  // a program flushing it
  EXPECT_TRUE(m.keyboard().empty());
  // Pointers written out of the buffer's bounds stay inside it.
  memory.write16(bda::kKeyBufferHead, 0x1234);
  memory.write16(bda::kKeyBufferTail, 0x1234);
  // The buffer has 16 words, but one stays free because a full ring would otherwise have equal
  // pointers and look empty. So 15 keystrokes fit and the sixteenth is refused.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(m.type_key(pc::character_keystroke('a')));
  EXPECT_FALSE(m.type_key(pc::character_keystroke('a')));
  EXPECT_EQ(memory.read16({bda::kSegment, 0x40}), 0) << "nothing written after the buffer";
}

TEST(Keys, TheBiosTypesWhatTheUsKeyMakesUnderTheShiftFlags) {
  namespace shift = bda::shift;
  // The result is dereferenced unchecked, so pass only names that have a make code; MetaLeft,
  // which has none, is asked for directly below.
  const auto named = [](const char* place) { return *pc::us_make_code_named(place); };
  struct Case {
    const char* place;
    uint8_t flags;
    // The high byte is the scan code and the low byte the character: 0x1E61 is key 0x1E typing 'a'
    // (0x61). A low byte of 0 means a key without a character, and nullopt a key that types
    // nothing. Caps Lock and Shift cancel out on a letter, while Caps Lock leaves a digit alone.
    std::optional<uint16_t> keystroke;
  } cases[] = {
      {"KeyA", 0, 0x1E61},
      {"KeyA", shift::kLeftShift, 0x1E41},
      {"KeyA", shift::kCapsLock, 0x1E41},
      {"KeyA", shift::kCapsLock | shift::kRightShift, 0x1E61},
      {"Digit1", shift::kCapsLock, 0x0231},
      {"Digit1", shift::kLeftShift, 0x0221},
      {"KeyC", shift::kCtrl, 0x2E03},
      {"ArrowLeft", 0, 0x4B00},
      {"Numpad4", 0, 0x4B00},
      {"Numpad4", shift::kNumLock, 0x4B34},
      {"NumpadDecimal", shift::kNumLock, 0x532E},
      {"NumpadAdd", 0, 0x4E2B},
      {"Tab", shift::kLeftShift, 0x0F00},
      {"Enter", 0, 0x1C0D},
      {"F10", 0, 0x4400},
      {"ShiftLeft", 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::bios_keystroke(named(c.place), c.flags), c.keystroke) << c.place;
  EXPECT_EQ(pc::us_make_code_at_usage(229), (pc::MakeCode{0x36})) << "SDL's right Shift";
  EXPECT_EQ(named("NumpadEnter"), (pc::MakeCode{0x1C, true}));
  EXPECT_FALSE(pc::us_make_code_named("MetaLeft"));
}

// The host presses a key at the program's look, so that a look on virtual time sees it.
TEST(Keys, AskingWhetherAKeyIsDownGivesTheHostATurn) {
  pc::Machine m;
  Listener host;
  m.set_host(&host);
  int looks = 0;
  host.at_look = [&](pc::Machine& machine) {
    // The host's turn comes before key_down answers: looks one and two find the key up and count
    // as polls, and the third sees the press made during that same look, leaving polls at 2.
    if (++looks == 3) machine.press_key(kA);
  };
  int polls = 0;
  while (!m.key_down(kA)) ++polls;
  EXPECT_EQ(polls, 2);
  EXPECT_GT(m.clock().now(), 0) << "a look costs PC time, so a loop of them lets time pass";
}

TEST(Timer, TheBiosCountsEighteenPointTwoTicksASecondAndRollsOverAtMidnight) {
  pc::Machine m;
  m.wait_until(1'000'000'000);
  EXPECT_EQ(m.bios_ticks_of_day(), 18u);
  EXPECT_EQ(m.memory().read32(bda::kTimerTicks), 18u) << "where programs of the time read it";
  // wait_until takes a time on the PC's clock, not a duration, so this is one hour from the start,
  // including the second already waited.
  m.wait_until(3600LL * 1'000'000'000);
  EXPECT_EQ(m.bios_ticks_of_day(), 65543u);  // 1,193,182 / 65,536 ticks a second for an hour

  pc::Registers r;
  r.ax = 0x0100;  // set the count to two ticks before midnight
  r.cx = static_cast<uint16_t>((bda::kTicksPerDay - 2) >> 16);
  r.dx = static_cast<uint16_t>((bda::kTicksPerDay - 2) & 0xFFFF);
  m.int1a(r);
  // Waiting for a tick by its number avoids rounding a duration. From two before midnight, three
  // ticks give last tick, 0, then 1, so the count read is 1 with the midnight flag set.
  m.wait_until(m.time_of_timer_tick(m.timer_ticks() + 3));
  r.ax = 0x0000;
  m.int1a(r);
  EXPECT_EQ((uint32_t{r.cx} << 16) | r.dx, 1u);
  EXPECT_EQ(r.al(), 1) << "midnight passed";
  // AX is not loaded again: AH must still be 0 from the call before, which put the flag in AL.
  m.int1a(r);
  EXPECT_EQ(r.al(), 0) << "reading the flag clears it";
}

TEST(Timer, Channel0CountsDownAndAFasterCountMakesFasterTicks) {
  pc::Machine m;
  m.out8(0x43, 0x00);  // latch channel 0
  // Latching holds one count still for both reads, so the bytes belong together. The low byte
  // comes first, and separate declarators keep that order.
  const uint8_t low = m.in8(0x40), high = m.in8(0x40);
  m.wait_until(10 * kMs);
  m.out8(0x43, 0x00);
  const uint16_t first = static_cast<uint16_t>(low | high << 8);
  const uint16_t later = static_cast<uint16_t>(m.in8(0x40) | m.in8(0x40) << 8);
  EXPECT_NE(first, later);

  m.out8(0x43, 0x34);  // channel 0, low then high, rate generator
  // The two bytes make 0x2E9B, which is 11,931.
  m.out8(0x40, 0x9B);  // 1,193,182 / 11,931: 100 a second
  m.out8(0x40, 0x2E);
  const uint64_t ticks = m.timer_ticks();
  m.wait_until(m.clock().now() + 1'000'000'000);
  EXPECT_EQ(m.timer_ticks() - ticks, 100u);
}

// What a program of the time wrote to play a note, and to stop it.
void play(pc::Machine& m, uint16_t count) {
  // Channel 2, low byte then high, square wave. The count goes in before the speaker is opened, so
  // the tone starts at its own pitch.
  m.out8(0x43, 0xB6);
  m.out8(0x42, static_cast<uint8_t>(count & 0xFF));
  m.out8(0x42, static_cast<uint8_t>(count >> 8));
  // Bit 0 is the timer's gate and bit 1 the speaker's data; the OR keeps the port's other bits.
  m.out8(0x61, m.in8(0x61) | 0x03);
}

TEST(Speaker, Channel2ThroughTheGateAndDataBitsIsAToneAtItsTime) {
  pc::Machine m;
  Listener host;
  m.set_host(&host);
  m.wait_until(10 * kMs);
  // 1,193,182 / 2,712 is about 439.96 Hz, within the 0.05 allowed around 440.
  play(m, 2712);
  const pc::Nanoseconds on = m.clock().now();
  m.wait_until(60 * kMs);
  m.out8(0x61, m.in8(0x61) & ~0x02);  // the data bit alone silences it
  const pc::Nanoseconds off = m.clock().now();
  // The listener hears changes only in its turns, so the record is flushed before it is checked.
  m.flush_to_host();
  ASSERT_EQ(host.heard.size(), 2u);
  EXPECT_EQ(host.heard[0].at, on);
  EXPECT_NEAR(host.heard[0].hz, 440, 0.05);
  EXPECT_FALSE(host.heard[0].bell);
  EXPECT_EQ(host.heard[1].at, off);
  EXPECT_EQ(host.heard[1].hz, 0);
  EXPECT_EQ(m.in8(0x61) & 0x03, 0x01);
}

TEST(Speaker, PortBShowsTheRefreshToggleAndChannel2sSquareWave) {
  pc::Machine m;
  play(m, 1193);  // 1 ms periods
  int refresh_changes = 0, output_changes = 0;
  uint8_t last = m.in8(0x61);
  for (int i = 0; i < 2000; ++i) {  // a microsecond a read: 2 ms
    const uint8_t now = m.in8(0x61);
    // The XOR leaves a bit set only where it differs from the last read, so each edge counts once.
    // The refresh bit turns over about every 15 microseconds, or some 133 times here; the square
    // wave has two edges in each of two periods, so 4.
    refresh_changes += ((now ^ last) & 0x10) != 0;
    output_changes += ((now ^ last) & 0x20) != 0;
    last = now;
  }
  EXPECT_NEAR(refresh_changes, 2000 / 15, 3);
  EXPECT_EQ(output_changes, 4);
}

TEST(Speaker, TheBellSoundsOverTheProgramsToneWithoutStoppingIt) {
  pc::Machine m;
  Listener host;
  m.set_host(&host);
  play(m, 1000);
  m.beep();
  // Longer than the 200 ms bell, so its end is in the record too: tone, bell, bell's end.
  m.wait_until(m.clock().now() + 300 * kMs);
  m.flush_to_host();
  ASSERT_EQ(host.heard.size(), 3u);
  EXPECT_TRUE(host.heard[1].bell);
  EXPECT_NEAR(host.heard[1].hz, 896.5, 0.1);
  EXPECT_EQ(host.heard[2].at - host.heard[1].at, 200 * kMs);
  EXPECT_EQ(host.heard[2].hz, 0);
  EXPECT_EQ(m.in8(0x61) & 0x03, 0x03) << "the program's tone goes on";
}

TEST(Speaker, QueuedNotesPlayAtTheirTimesThroughTheSamePorts) {
  pc::Machine m;
  Listener host;
  m.set_host(&host);
  // Each note is its pitch, how long it sounds and how long it lasts before the next. They start
  // at 0, 100 and 150 ms and end at 250 ms.
  const pc::SpeakerNote notes[] = {{440, 90 * kMs, 100 * kMs}, {0, 0, 50 * kMs}, {880, 100 * kMs, 100 * kMs}};
  m.queue_notes(notes);
  EXPECT_EQ(m.notes_end(), 250 * kMs);
  m.wait_until(120 * kMs);
  EXPECT_EQ(m.in8(0x61) & 0x03, 0) << "between the notes";
  m.wait_until(200 * kMs);
  EXPECT_EQ(m.in8(0x61) & 0x03, 0x03);
  m.wait_until(m.notes_end());
  m.flush_to_host();
  // The first note falls silent at 90 ms, so the rest starting at 100 ms adds no change of its
  // own.
  const std::vector<std::pair<pc::Nanoseconds, int>> expected = {{0, 440}, {90 * kMs, 0}, {150 * kMs, 880}, {250 * kMs, 0}};
  ASSERT_EQ(host.heard.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host.heard[i].at, expected[i].first) << i;
    // The slack allows for whole timer counts: 880 Hz needs about 1,355.9, and 1,356 gives 879.9.
    EXPECT_NEAR(host.heard[i].hz, expected[i].second, 0.3) << i;
  }

  m.queue_notes(notes);
  // 20 ms is inside the first note's 90 ms of sound, so clearing has a sounding note to stop as
  // well as queued ones to drop.
  m.wait_until(m.clock().now() + 20 * kMs);
  m.clear_notes();
  EXPECT_EQ(m.notes_end(), m.clock().now());
  EXPECT_EQ(m.in8(0x61) & 0x03, 0) << "a note cut short stops";
}

}  // namespace
