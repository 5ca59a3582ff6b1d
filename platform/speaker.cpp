// The speaker's gate and data bits, the bell and the note queue.
#include "platform/speaker.h"

#include <algorithm>

namespace pc {

namespace {
constexpr uint8_t kGate = 0x01, kData = 0x02, kRefresh = 0x10, kChannel2Output = 0x20;
constexpr Nanoseconds kRefreshPeriod = 15'085;  // the memory refresh request toggles bit 4 this often
constexpr double kBellHz = static_cast<double>(Timer::kInputHz) / Speaker::kBellCount;
}  // namespace

void Speaker::write_port_b(uint8_t value, Nanoseconds now) {
  catch_up(now);
  set_port_b(value, now);
}

void Speaker::set_port_b(uint8_t value, Nanoseconds at) {
  port_b_ = value & (kGate | kData);
  timer_.set_channel2_gate((port_b_ & kGate) != 0, at);
  sound(at);
}

uint8_t Speaker::read_port_b(Nanoseconds now) const {
  const uint8_t refresh = (now / kRefreshPeriod) % 2 == 1 ? kRefresh : 0;
  return static_cast<uint8_t>(port_b_ | refresh | (timer_.channel2_output(now) ? kChannel2Output : 0));
}

void Speaker::sound(Nanoseconds at) {
  const double hz = (port_b_ & (kGate | kData)) == (kGate | kData) ? timer_.channel2_hz() : 0;
  if (hz == playing_hz_) return;
  playing_hz_ = hz;
  heard_.push_back({at, hz, false});
}

// A bell while one sounds waits for it, so they sound as one long tone.
void Speaker::bell(Nanoseconds now) {
  catch_up(now);
  if (!bell_on_) {
    bell_on_ = true;
    bell_until_ = now + kBellLength;
    heard_.push_back({now, kBellHz, true});
    return;
  }
  bell_until_ = std::min(bell_until_ + kBellLength, now + (kMostWaitingBells + 1) * kBellLength);
}

void Speaker::queue(std::span<const SpeakerNote> notes, Nanoseconds now) {
  catch_up(now);
  Nanoseconds start = std::max(queue_end_, now);
  for (const SpeakerNote& note : notes) {
    const Nanoseconds length = std::max<Nanoseconds>(0, note.length);
    queue_.push_back({note.hz, start, start + std::clamp<Nanoseconds>(note.sounding, 0, length)});
    start += length;
  }
  queue_end_ = start;
}

void Speaker::clear_queue(Nanoseconds now) {
  catch_up(now);
  if (note_on_ && queue_.front().hz > 0) set_port_b(port_b_ & ~(kGate | kData), now);
  queue_.clear();
  note_on_ = false;
  queue_end_ = now;
}

// The notes go through the same ports the program writes: the timer's count, then the speaker's bits.
void Speaker::start_note(const QueuedNote& note) {
  if (note.hz <= 0) return;
  const auto count = static_cast<uint32_t>(std::clamp(static_cast<double>(Timer::kInputHz) / note.hz + 0.5, 1.0, 65536.0));
  timer_.write(ports::kTimerControl, 0xB6, note.start);  // channel 2, low then high byte, square wave
  timer_.write(ports::kTimerChannel2, static_cast<uint8_t>(count & 0xFF), note.start);
  timer_.write(ports::kTimerChannel2, static_cast<uint8_t>((count >> 8) & 0xFF), note.start);
  set_port_b(port_b_ | kGate | kData, note.start);
}

// Whatever comes first of the bell's end and the queue's next start or release, until the time.
void Speaker::catch_up(Nanoseconds now) {
  for (;;) {
    const bool note_due = !queue_.empty() && (note_on_ ? queue_.front().release : queue_.front().start) <= now;
    const bool bell_due = bell_on_ && bell_until_ <= now;
    if (!note_due && !bell_due) return;
    const Nanoseconds note_time = note_due ? (note_on_ ? queue_.front().release : queue_.front().start) : 0;
    if (bell_due && (!note_due || bell_until_ <= note_time)) {
      bell_on_ = false;
      heard_.push_back({bell_until_, 0, true});
    } else if (!note_on_) {
      note_on_ = true;
      start_note(queue_.front());
    } else {
      if (queue_.front().hz > 0) set_port_b(port_b_ & ~(kGate | kData), note_time);
      queue_.pop_front();
      note_on_ = false;
    }
  }
}

}  // namespace pc
