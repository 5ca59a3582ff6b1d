// PC time: virtual for headless runs (it moves only when the machine spends it), or the wall clock.
#pragma once
#include <chrono>
#include <cstdint>

namespace pc {

using Nanoseconds = int64_t;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Nanoseconds now() const = 0;
  // Time that an operation of the modelled PC costs (a port read, an idle keyboard poll).
  virtual void spend(Nanoseconds duration) = 0;
  // Wait until the given PC time; never goes backwards.
  virtual void wait_until(Nanoseconds time) = 0;
  // PC time stands still from pause() to resume(). Virtual time moves only when spent anyway.
  virtual void pause() {}
  virtual void resume() {}
};

// Every run of the same program with the same keys sees the same times.
class VirtualClock final : public Clock {
 public:
  Nanoseconds now() const override { return now_; }
  void spend(Nanoseconds duration) override { now_ += duration; }
  void wait_until(Nanoseconds time) override {
    if (time > now_) now_ = time;
  }

 private:
  Nanoseconds now_ = 0;
};

// PC time follows the host's monotonic clock; the costs of operations are the host's real costs.
class WallClock final : public Clock {
 public:
  WallClock() : start_(std::chrono::steady_clock::now()) {}
  Nanoseconds now() const override;
  void spend(Nanoseconds) override {}
  void wait_until(Nanoseconds time) override;
  void pause() override;
  void resume() override;

 private:
  std::chrono::steady_clock::time_point start_;  // moved on by each pause, so the time paused is skipped
  std::chrono::steady_clock::time_point paused_at_;
  bool paused_ = false;
};

}  // namespace pc
