// The programmable interval timer: three counters driven at 1,193,182 Hz, programmed through ports 0x40
// to 0x43 as on the PC. Channel 0 gives the BIOS its timer ticks, 18.2 a second with the count of 65,536
// the BIOS sets; channel 2 drives the speaker (platform/speaker.h). Counting follows PC time and is
// worked out when asked, so the timer costs nothing while nobody looks at it. Modes 2 and 3 (the rate
// generator and the square wave, which is what programs used) count as on the chip; the others count
// down once from their count, as mode 0 does.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace pc {

namespace ports {
constexpr uint16_t kTimerChannel0 = 0x40, kTimerChannel2 = 0x42, kTimerControl = 0x43;
}  // namespace ports

class Timer {
 public:
  static constexpr int64_t kInputHz = 1'193'182;

  // As the BIOS leaves it: every channel in mode 3 with a count of 65,536; channel 2's gate low.
  Timer();

  // Timer cycles from power-on to the time, and the first time at which the given cycle has come.
  static int64_t cycles_at(Nanoseconds time);
  static Nanoseconds time_of_cycle(int64_t cycle);

  // Port writes and reads (0x40 to 0x43) at PC time `now`.
  void write(uint16_t port, uint8_t value, Nanoseconds now);
  uint8_t read(uint16_t port, Nanoseconds now);

  // Periods of channel 0 completed by the time: the BIOS's timer ticks since power-on.
  uint64_t ticks_at(Nanoseconds now) const;
  // When the given tick comes, at channel 0's present count.
  Nanoseconds time_of_tick(uint64_t tick) const;

  // The frequency of channel 2's output while it runs as a rate or square-wave generator; 0 otherwise
  // (another mode, or no count loaded since the mode was set).
  double channel2_hz() const;
  // Channel 2's output now (port 0x61 shows it): high in the first half of each square-wave period.
  bool channel2_output(Nanoseconds now) const;
  // Channel 2's gate, bit 0 of port 0x61: while it is low the channel stands still with its output high,
  // and when it goes high the channel starts again from its count.
  void set_channel2_gate(bool high, Nanoseconds now);

 private:
  struct Channel {
    uint32_t count = 0x10000;  // the count loaded; a written 0 means 65,536
    uint8_t mode = 3;
    uint8_t access = 3;            // 1: low byte only, 2: high byte only, 3: low then high
    bool high_byte_next = false;   // for writes and reads of both bytes
    bool read_high_next = false;
    bool loaded = true;            // a count has been written since the mode was set
    uint8_t low_written = 0;
    std::optional<uint16_t> latched;
    int64_t loaded_at = 0;         // the cycle at which counting began from the count
    bool gate = true;
    int64_t stopped_at = 0;        // the cycle at which the gate went low
  };

  // Cycles the channel has counted since it began from its count (not those while its gate was low).
  int64_t counted(const Channel& channel, Nanoseconds now) const;
  uint16_t count_now(const Channel& channel, Nanoseconds now) const;
  void load(int index, uint32_t count, Nanoseconds now);
  void control(uint8_t value, Nanoseconds now);

  std::array<Channel, 3> channels_{};
  uint64_t ticks_before_load_ = 0;  // channel 0's ticks counted under the counts loaded before its present one
};

}  // namespace pc
