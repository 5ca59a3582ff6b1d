// The wall clock of windowed runs.
#include "platform/clock.h"

#include <thread>

namespace pc {

Nanoseconds WallClock::now() const {
  const auto at = paused_ ? paused_at_ : std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at - start_).count();
}

void WallClock::pause() {
  // A second pause keeps the first paused_at_, so now() stays frozen at one value.
  if (paused_) return;
  paused_at_ = std::chrono::steady_clock::now();
  paused_ = true;
}

void WallClock::resume() {
  if (!paused_) return;
  // Shifting the origin by the pause's length continues now() where it froze: started at 0, paused
  // at 5 s, resumed at 8 s, start_ becomes 3 s.
  start_ += std::chrono::steady_clock::now() - paused_at_;
  paused_ = false;
}

void WallClock::wait_until(Nanoseconds time) {
  const Nanoseconds remaining = time - now();
  if (remaining > 0 && !paused_) std::this_thread::sleep_for(std::chrono::nanoseconds(remaining));
}

}  // namespace pc
