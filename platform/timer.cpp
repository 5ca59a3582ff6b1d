// Counting, latching and reading the timer's channels.
#include "platform/timer.h"

#include <algorithm>

namespace pc {

namespace {
// Models the timer's three channels without stepping them: a channel keeps the input cycle it was
// loaded at, and its count, output and ticks are worked out from the cycles passed since. Control
// words set access and mode, data writes then load a count, and reads give the latched or the
// current count. Channel 0 also carries a running tick total across reloads, and channel 2 has a
// gate that stops it.
constexpr int64_t kSecond = 1'000'000'000;
constexpr uint32_t kFullCount = 0x10000;  // a count written as 0
}  // namespace

Timer::Timer() { channels_[2].gate = false; }

int64_t Timer::cycles_at(Nanoseconds time) {
  if (time <= 0) return 0;
  // Whole seconds and the remainder are converted apart, since time * kInputHz in one product
  // would overflow 64 bits after about two hours of PC time.
  return time / kSecond * kInputHz + time % kSecond * kInputHz / kSecond;
}

Nanoseconds Timer::time_of_cycle(int64_t cycle) {
  if (cycle <= 0) return 0;
  const int64_t whole = cycle / kInputHz, part = cycle % kInputHz;
  // Rounds up where cycles_at rounds down, so converting the result back gives the same cycle;
  // rounded down, a wait for a tick could end one cycle short of it.
  return whole * kSecond + (part * kSecond + kInputHz - 1) / kInputHz;
}

int64_t Timer::counted(const Channel& channel, Nanoseconds now) const {
  const int64_t until = channel.gate ? cycles_at(now) : channel.stopped_at;
  // A count loaded while the gate is low has loaded_at after stopped_at; the clamp makes that no
  // cycles counted.
  return std::max<int64_t>(0, until - channel.loaded_at);
}

uint16_t Timer::count_now(const Channel& channel, Nanoseconds now) const {
  const int64_t count = channel.count, done = counted(channel, now);
  int64_t value = 0;
  if (channel.mode == 2) {
    // A count of 4 reads 4, 3, 2, 1 and then 4 again.
    value = count - done % count;
  } else if (channel.mode == 3) {
    // The square wave counts down by two, twice in each period.
    const int64_t half = std::max<int64_t>(1, count / 2);
    // A count of 6 reads 6, 4, 2 in each half of the wave.
    value = count - 2 * (done % half);
  } else {
    // Runs on through zero: a count of 5 after 7 cycles gives -2, read as 0xFFFE.
    value = count - done;
  }
  return static_cast<uint16_t>(value & 0xFFFF);
}

void Timer::load(int index, uint32_t count, Nanoseconds now) {
  Channel& channel = channels_[static_cast<size_t>(index)];
  // Must come before the channel changes, as ticks_at divides by the old count from the old start.
  // With a count of 1000, a reload after 2500 cycles keeps 2 ticks and drops the part period.
  if (index == 0) ticks_before_load_ = ticks_at(now);
  channel.count = count == 0 ? kFullCount : count;
  channel.loaded = true;
  channel.loaded_at = cycles_at(now);
}

// The control word: a latch of a channel's count, or its access and mode (which wait for a new count).
void Timer::control(uint8_t value, Nanoseconds now) {
  const int index = value >> 6;
  if (index == 3) return;  // the read-back command of later chips
  Channel& channel = channels_[static_cast<size_t>(index)];
  const uint8_t access = (value >> 4) & 3;
  if (access == 0) {
    // A second latch before the first has been read out changes nothing.
    if (!channel.latched) channel.latched = count_now(channel, now);
    return;
  }
  channel.access = access;
  channel.mode = (value >> 1) & 7;
  if (channel.mode >= 6) channel.mode -= 4;  // 6 and 7 are 2 and 3 again
  channel.loaded = false;
  channel.high_byte_next = false;
  channel.read_high_next = false;
}

void Timer::write(uint16_t port, uint8_t value, Nanoseconds now) {
  if (port == ports::kTimerControl) {
    control(value, now);
    return;
  }
  const int index = port - ports::kTimerChannel0;
  if (index < 0 || index > 2) return;
  Channel& channel = channels_[static_cast<size_t>(index)];
  switch (channel.access) {
    case 1:
      load(index, value, now);
      break;
    case 2:
      load(index, uint32_t{value} << 8, now);
      break;
    default:
      if (!channel.high_byte_next) {
        // The first byte only waits; the old count runs on until the second. 0x33 and then 0x05
        // load 0x0533, or 1331.
        channel.low_written = value;
        channel.high_byte_next = true;
      } else {
        channel.high_byte_next = false;
        load(index, channel.low_written | (uint32_t{value} << 8), now);
      }
      break;
  }
}

uint8_t Timer::read(uint16_t port, Nanoseconds now) {
  const int index = port - ports::kTimerChannel0;
  if (index < 0 || index > 2) return 0xFF;
  Channel& channel = channels_[static_cast<size_t>(index)];
  const uint16_t count = channel.latched ? *channel.latched : count_now(channel, now);
  bool last_byte = true;
  uint8_t byte = 0;
  switch (channel.access) {
    case 1:
      byte = static_cast<uint8_t>(count & 0xFF);
      break;
    case 2:
      byte = static_cast<uint8_t>(count >> 8);
      break;
    default:
      byte = static_cast<uint8_t>(channel.read_high_next ? count >> 8 : count & 0xFF);
      last_byte = channel.read_high_next;
      channel.read_high_next = !channel.read_high_next;
      break;
  }
  // In two-byte access the latch lasts until the high byte is read, so both halves come from the
  // same moment.
  if (last_byte) channel.latched.reset();
  return byte;
}

uint64_t Timer::ticks_at(Nanoseconds now) const {
  const Channel& channel = channels_[0];
  return ticks_before_load_ + static_cast<uint64_t>(counted(channel, now) / channel.count);
}

Nanoseconds Timer::time_of_tick(uint64_t tick) const {
  const Channel& channel = channels_[0];
  // Ticks from before the last load have passed and their times are not kept, so they give 0.
  if (tick <= ticks_before_load_) return 0;
  return time_of_cycle(channel.loaded_at + static_cast<int64_t>(tick - ticks_before_load_) * channel.count);
}

double Timer::channel2_hz() const {
  const Channel& channel = channels_[2];
  if (!channel.loaded || (channel.mode != 2 && channel.mode != 3)) return 0;
  return static_cast<double>(kInputHz) / channel.count;
}

bool Timer::channel2_output(Nanoseconds now) const {
  const Channel& channel = channels_[2];
  if (!channel.gate || !channel.loaded) return true;
  const int64_t into_period = counted(channel, now) % channel.count;
  // An odd count is high for the longer part: 5 gives 3 cycles high and 2 low.
  if (channel.mode == 3) return into_period < (channel.count + 1) / 2;
  if (channel.mode == 2) return into_period != channel.count - 1;
  return counted(channel, now) >= channel.count;  // the one-shot modes go high at the end of their count
}

void Timer::set_channel2_gate(bool high, Nanoseconds now) {
  Channel& channel = channels_[2];
  // Port 0x61 writes come through here even when the gate bit stays the same; without this return
  // each would restart the wave, because a rising gate begins the count afresh.
  if (high == channel.gate) return;
  channel.gate = high;
  if (high) {
    channel.loaded_at = cycles_at(now);
  } else {
    channel.stopped_at = cycles_at(now);
  }
}

}  // namespace pc
