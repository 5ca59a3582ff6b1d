// Waiting for frames and ticks, and reading PC time.
#include "helpers/timing.h"

#include "platform/timer.h"
#include "runtime/program.h"

namespace lib {

static_assert(kTicksPerSecond == static_cast<double>(pc::Timer::kInputHz) / 65'536);

void wait_ticks(int count) {
  if (count <= 0) return;
  pc::Machine& m = machine();
  // Waits for a tick boundary, not a full span: with a count of 1 it ends at the next tick, which
  // may be almost at once.
  m.wait_until(m.time_of_timer_tick(m.timer_ticks() + static_cast<uint64_t>(count)));
}

pc::Nanoseconds pc_time() { return machine().clock().now(); }

// Integer division drops the unfinished millisecond.
int64_t pc_milliseconds() { return pc_time() / 1'000'000; }

uint64_t frames_shown() { return machine().frames_started(); }

uint32_t bios_ticks() { return machine().bios_ticks_of_day(); }

}  // namespace lib
