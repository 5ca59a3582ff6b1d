// The one seam between the modelled PC and whatever shows it. The machine never calls the host while
// a register or memory write is being carried out: it queues what the outside world should see (the
// pictures the host asked for, beeps and tones, console bytes) and hands it over at the program's waits, where
// the host may also type keys, end the program, change the pacing, pause, or yield to its own loop.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/vga_mode.h"

namespace pc {

class Machine;

// The picture of one displayed frame, as the host receives it.
struct Frame {
  std::array<uint8_t, kScreenPixels> pixels{};          // palette indices, row by row
  std::array<std::array<uint8_t, 3>, 256> palette{};    // the DAC, 8 bits a component
  uint64_t number = 0;                                  // displayed frames since power-on
  Nanoseconds time = 0;                                 // PC time at the start of the frame
  bool graphics = false;                                // false in text mode, which is shown dark
};

// Which pictures the machine renders without being asked at the time; rendering costs more than the
// whole rest of a frame, so a host asks only for what it uses. The picture on screen now can always be
// had at a turn from Machine::picture().
struct PictureDemand {
  bool every_frame = false;             // one picture for each displayed frame, queued (a recorder)
  bool last_before_text_mode = false;   // the picture on screen when a mode set leaves graphics (a screenshot)
};

// A change of what the PC speaker plays (platform/speaker.h), at the PC time it happened.
struct SpeakerChange {
  Nanoseconds at = 0;
  double hz = 0;      // the pitch from then on; 0: silent
  bool bell = false;  // the BIOS's bell, heard over the program's own tone until it stops
};

// Why the program is waiting when the host gets its turn.
enum class WaitReason {
  kTime,        // for PC time to pass: pacing of a page change, a frame, an idle keyboard
  kKeyboard,    // it looks at the keyboard: read the type-ahead buffer and found it empty, or asked for a key held
  kRetrace,     // it polls the display status and a frame has started since the host's last turn
  kConsole,     // its write to the console or its standard error
};

// What has happened since the host's last turn. The machine empties it after the turn.
struct HostTurn {
  WaitReason reason = WaitReason::kTime;
  Nanoseconds now = 0;
  Nanoseconds until = 0;          // for kTime: the PC time the wait runs to; a host may sleep or yield till then
  uint64_t frames_started = 0;    // displayed frames begun since the last turn
  std::vector<Frame> pictures;    // with PictureDemand::every_frame, their pictures, oldest first
  int beeps = 0;                  // the speaker's beeps, of both kinds below
  int keyboard_beeps = 0;         // of them, the keyboard's: a key typed into a full buffer, dropped
  std::vector<SpeakerChange> speaker;  // what the speaker played, oldest first (the beeps' bell included)
  std::string console;            // bytes written to the console (CR LF line ends, as DOS writes them)
  std::string errors;             // bytes written to standard error
  // For kKeyboard: PC time to let pass before the program polls again when no key came (an idle window
  // need not spin). The wait it asks for is itself a wait, with turns of its own.
  Nanoseconds idle_wait = 0;
  // For kKeyboard: one more turn before the program reads its keyboard (the beeps of keys the host has
  // just typed into a full buffer are then heard before the program gets a key).
  bool again = false;
};

class HostSeam {
 public:
  virtual ~HostSeam() = default;
  // The host's turn, the only place the machine calls it. The host may call Machine::type_key,
  // press_key, release_key, request_termination, set_flip_interval, pause_clock/resume_clock, picture() and set_picture_demand,
  // but none of the machine's waits.
  virtual void take_turn(Machine& machine, HostTurn& turn) = 0;
};

}  // namespace pc
