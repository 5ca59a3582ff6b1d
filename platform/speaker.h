// The PC speaker: channel 2 of the timer makes the pitch, and bits 0 (the channel's gate) and 1 (the
// speaker's data) of port 0x61 let it through, as programs of the time drove it; with both set the
// speaker plays channel 2's square wave. The host hears each change of what it plays, at its PC time.
// Two users of the speaker come with the PC: the BIOS's bell (the beep of BEL and of a full keyboard
// buffer), 200 ms at the BIOS's pitch, heard over whatever the program plays and without stopping it;
// and a queue of notes that the timer's interrupt plays out in turn while the program runs on, as a
// resident music driver of the time did, through the same ports.
#pragma once
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "platform/host_seam.h"
#include "platform/timer.h"

namespace pc {

namespace ports {
constexpr uint16_t kSystemControlB = 0x61;
}  // namespace ports

// One note of a queue: a pitch (0 for a rest) sounded for the first part of its length.
struct SpeakerNote {
  double hz = 0;
  Nanoseconds sounding = 0;
  Nanoseconds length = 0;
};

class Speaker {
 public:
  static constexpr uint16_t kBellCount = 1331;  // the timer count the BIOS beeps with, near 896 Hz
  static constexpr Nanoseconds kBellLength = 200'000'000;
  static constexpr int kMostWaitingBells = 3;   // bells that come faster than they sound wait, up to these

  // The changes of what it plays go into `heard`, oldest first, for the host.
  Speaker(Timer& timer, std::vector<SpeakerChange>& heard) : timer_(timer), heard_(heard) {}

  // Port 0x61 as the program writes and reads it: the gate and data bits; reading also shows the
  // memory refresh toggling (bit 4) and channel 2's output (bit 5), which programs timed short waits by.
  void write_port_b(uint8_t value, Nanoseconds now);
  uint8_t read_port_b(Nanoseconds now) const;
  // The program wrote the timer: channel 2's pitch may be another.
  void timer_written(Nanoseconds now) { sound(now); }

  void bell(Nanoseconds now);
  // Notes played after those queued before, from now when none are.
  void queue(std::span<const SpeakerNote> notes, Nanoseconds now);
  // The notes not yet played are dropped, and one sounding now stops.
  void clear_queue(Nanoseconds now);
  // When the queued notes have all been played (now or earlier when there are none).
  Nanoseconds queue_end() const { return queue_end_; }

  // Ends the bell and plays the queue's notes up to the time, each change at its own time.
  void catch_up(Nanoseconds now);

 private:
  struct QueuedNote {
    double hz;
    Nanoseconds start, release;
  };
  void set_port_b(uint8_t value, Nanoseconds at);
  void start_note(const QueuedNote& note);
  // Tells the host when what the program plays has changed.
  void sound(Nanoseconds at);

  Timer& timer_;
  std::vector<SpeakerChange>& heard_;
  uint8_t port_b_ = 0;
  double playing_hz_ = 0;
  bool bell_on_ = false;
  Nanoseconds bell_until_ = 0;
  std::deque<QueuedNote> queue_;
  bool note_on_ = false;  // the queue's first note has started
  Nanoseconds queue_end_ = 0;
};

}  // namespace pc
