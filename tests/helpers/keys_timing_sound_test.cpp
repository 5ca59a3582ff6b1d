// Our helpers for frame-by-frame programs: the tune language, tones and tunes on the speaker, waits
// for frames and ticks, and keys held.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "helpers/helpers.h"
#include "helpers/keys.h"
#include "helpers/sound.h"
#include "helpers/timing.h"
#include "runtime/program.h"

namespace {

constexpr pc::Nanoseconds kMs = 1'000'000;

// Changes from successive turns are appended, so a test sees the whole sequence however many turns
// it took to arrive.
struct Heard : pc::HostSeam {
  std::vector<pc::SpeakerChange> changes;
  void take_turn(pc::Machine&, pc::HostTurn& turn) override {
    changes.insert(changes.end(), turn.speaker.begin(), turn.speaker.end());
  }
};

TEST(TuneLanguage, NotesOctavesLengthsTempoRestsAndArticulation) {
  struct Case {
    const char* tune;
    double hz;
    pc::Nanoseconds sounding, length;
  } cases[] = {
      {"A", 440, 437'500'000, 500 * kMs},               // a quarter at 120: 7/8 of half a second
      {"o2 a", 110, 437'500'000, 500 * kMs},
      {"C", 261.626, 437'500'000, 500 * kMs},           // middle C
      {"A#", 466.164, 437'500'000, 500 * kMs},
      {"B-", 466.164, 437'500'000, 500 * kMs},
      {"C-", 246.942, 437'500'000, 500 * kMs},          // a flat C is the B below
      {"B+", 523.251, 437'500'000, 500 * kMs},
      {"> A", 880, 437'500'000, 500 * kMs},
      {"T60 L8 A", 440, 437'500'000, 500 * kMs},
      {"A2.", 440, 1'312'500'000, 1'500 * kMs},
      {"A4..", 440, 765'625'000, 875 * kMs},
      {"ML A", 440, 500 * kMs, 500 * kMs},
      {"MS A", 440, 375 * kMs, 500 * kMs},
      {"N58", 440, 437'500'000, 500 * kMs},
      {"P2", 0, 0, 1'000 * kMs},
      {"N0", 0, 0, 500 * kMs},
  };
  for (const Case& c : cases) {
    const lib::Tune tune = lib::parse_tune(c.tune);
    // This one is fatal because the lines below index the first note.
    ASSERT_EQ(tune.notes.size(), 1u) << c.tune;
    // The table gives pitches to three decimals, hence the tolerance; the durations are whole
    // nanoseconds and must match exactly.
    EXPECT_NEAR(tune.notes[0].hz, c.hz, 0.01) << c.tune;
    EXPECT_EQ(tune.notes[0].sounding, c.sounding) << c.tune;
    EXPECT_EQ(tune.notes[0].length, c.length) << c.tune;
    EXPECT_FALSE(tune.background);
  }
  // Eight letters make eight notes: the octave step and the commands add none, and small letters
  // are read like capitals.
  EXPECT_EQ(lib::parse_tune("t200 l16 cdefgab>c mb").notes.size(), 8u);
  EXPECT_TRUE(lib::parse_tune("MB C").background);
}

// Positions count from 1. For a missing number the place is one past the end, so "C L" reports
// character 4, and in "T 20" the space is passed over to reach the number at 3. The long N number
// exceeds 32 bits and must still be refused as out of range, not wrap into it.
TEST(TuneLanguage, SaysWhereItCannotReadATune) {
  const struct {
    const char* tune;
    const char* message;
  } bad[] = {
      {"CDH", "in the tune at character 3: 'H' is not a note or a command of the tune language"},
      {"O7", "in the tune at character 2: O takes a number from 0 to 6"},
      {"C L", "in the tune at character 4: L takes a number from 1 to 64"},
      {"T 20", "in the tune at character 3: T takes a number from 32 to 255"},
      {"C65", "in the tune at character 2: a length is 1 to 64"},
      {"MX", "in the tune at character 1: M is MN, ML, MS, MF or MB"},
      {"N99999999999", "in the tune at character 2: N takes a number from 0 to 84"},
  };
  for (const auto& b : bad) {
    try {
      lib::parse_tune(b.tune);
      ADD_FAILURE() << b.tune << " was read";
    } catch (const lib::TuneError& e) {
      EXPECT_EQ(std::string(e.what()), b.message);
    }
  }
}

TEST(Sound, AToneIsChannel2AtTheNearestCountForItsLength) {
  lib::Program program;
  Heard host;
  program.machine.set_host(&host);
  lib::play_tone(1000, 50);
  // The host must have been given the stop as well as the start before the changes are counted.
  program.machine.flush_to_host();
  ASSERT_EQ(host.changes.size(), 2u);
  // The whole-number count gives 1000.15 Hz, not 1000, which the tolerance allows for.
  EXPECT_NEAR(host.changes[0].hz, 1000, 0.5);  // 1,193,182 / 1193
  EXPECT_NEAR(static_cast<double>(host.changes[1].at - host.changes[0].at), 50 * kMs, 2'000)
      << "and the microsecond of reading port 0x61 before the write that stops it";
}

TEST(Sound, AForegroundTuneIsWaitedForAndABackgroundOneIsNot) {
  lib::Program program;
  Heard host;
  program.machine.set_host(&host);
  lib::play_tune("T120 L8 CEG");
  // Three eighths at tempo 120 take 3 * 250 ms, so the call also waits out the silence that ends
  // the last note.
  EXPECT_EQ(lib::pc_time(), 750 * kMs);
  EXPECT_FALSE(lib::tune_playing());
  lib::play_tune("MB L4 CC");
  EXPECT_EQ(lib::pc_time(), 750 * kMs);
  EXPECT_TRUE(lib::tune_playing());
  // The tune starts halfway through a frame, so the 40th new frame begins about 564 ms later. The
  // second note sounds from 500 to 937.5 ms and is therefore cut off in the middle.
  lib::wait_frames(40);  // over half a second: the first note has played, the second is on
  lib::stop_tune();
  EXPECT_FALSE(lib::tune_playing());
  program.machine.flush_to_host();
  ASSERT_EQ(host.changes.size(), 10u);  // each of five notes on and off
  EXPECT_EQ(host.changes.back().at, lib::pc_time()) << "the note cut short stops now";
}

TEST(Timing, FramesAndTicksAndPcTime) {
  lib::Program program;
  lib::wait_frames(71);  // frame 0, at power-on, and 70 more
  // Frames come at 70 a second, so the 70 after the first take exactly one second. At 18.2 ticks a
  // second that is 18 whole ticks.
  EXPECT_EQ(lib::pc_time(), 1'000'000'000);
  EXPECT_EQ(lib::frames_shown(), 71u);
  EXPECT_EQ(lib::bios_ticks(), 18u);
  lib::wait_ticks(182);  // ten seconds and a little: the ticks come at 1/18.2 s
  EXPECT_EQ(lib::bios_ticks(), 200u);
  // 200 ticks are about 10,989 ms.
  EXPECT_NEAR(static_cast<double>(lib::pc_milliseconds()), 200 * 1000 / lib::kTicksPerSecond, 1);
  // Waits of zero or fewer must come back without a tick passing.
  lib::wait_frames(0);
  lib::wait_ticks(-1);
  EXPECT_EQ(lib::bios_ticks(), 200u);
}

TEST(Keys, HeldKeysAndTypedKeysAreSeparate) {
  lib::Program program;
  pc::Machine& m = program.machine;
  m.press_key(lib::keys::kRight);
  m.press_key(lib::keys::typing('a'));
  // Pressing a key marks it as held and types nothing, so this call supplies the one character
  // that read_key finds below.
  m.type_key(pc::character_keystroke('a'));
  EXPECT_TRUE(lib::key_down(lib::keys::kRight));
  EXPECT_TRUE(lib::key_down('A'));
  EXPECT_FALSE(lib::key_down(lib::keys::pad(6))) << "the keypad's 6 is not the grey arrow";
  EXPECT_EQ(lib::read_key(), "a");
  EXPECT_EQ(lib::read_key(), "");
  m.press_key(lib::keys::kLeftShift);
  // Bit 1 of the BIOS shift flags is the left Shift key.
  EXPECT_EQ(lib::shift_flags(), 0x02);
  // Several keys are left waiting, so that dropping just the first would not pass.
  for (int i = 0; i < 5; ++i) m.type_key(pc::character_keystroke('x'));
  lib::forget_typed_keys();
  EXPECT_EQ(lib::read_key(), "");
  // A character beyond 7-bit ASCII and a keypad digit above 9 name no key; both are refused with
  // an error.
  EXPECT_THROW(lib::keys::typing('\x80'), korvath::Error);
  EXPECT_THROW(lib::keys::pad(10), korvath::Error);
}

}  // namespace
