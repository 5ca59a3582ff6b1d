// The wall clock of windowed runs.
#include "platform/clock.h"

#include <thread>

namespace pc {

Nanoseconds WallClock::now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
      .count();
}

void WallClock::wait_until(Nanoseconds time) {
  const Nanoseconds remaining = time - now();
  if (remaining > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(remaining));
}

}  // namespace pc
