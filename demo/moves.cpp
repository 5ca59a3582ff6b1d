// The moves: fixed flip-books of frame files at positions worked out from ActorX and ActorY.
#include "demo/demo.h"
#include "demo/move_table.h"
#include "video/scr.h"

namespace demo {

void Demo::clear_and_show(std::string_view name, int16_t x, int16_t y) {
  lib::ScrClear(1);
  ShowFrame(name, x, y);
}

void Demo::closing_frame() { clear_and_show(kStandFrame, ActorX, ActorY); }

void Demo::play_shots(std::span<const Shot> shots) {
  for (const Shot& shot : shots) clear_and_show(shot.file, ActorX, static_cast<int16_t>(ActorY + shot.dy));
  closing_frame();
}

// Both walks draw their frames from the position before the step; leftwards they play backwards.
void Demo::walk_right() {
  for (size_t i = 0; i < std::size(kWalkFrames); ++i) {
    clear_and_show(kWalkFrames[i], static_cast<int16_t>(ActorX + kWalkFirstDx + kWalkStepDx * i), ActorY);
  }
  ActorX = static_cast<int16_t>(ActorX + kWalkDistance);
  closing_frame();
}

void Demo::walk_left() {
  for (size_t i = 0; i < std::size(kWalkFrames); ++i) {
    clear_and_show(kWalkFrames[std::size(kWalkFrames) - 1 - i],
                   static_cast<int16_t>(ActorX - kWalkFirstDx - kWalkStepDx * i), ActorY);
  }
  ActorX = static_cast<int16_t>(ActorX - kWalkDistance);
  closing_frame();
}

// The projectile frames follow no clear: they land on what ShowFrame left on the draw page.
void Demo::play_poong() {
  for (const std::string_view frame : kThrowFrames) clear_and_show(frame, ActorX, ActorY);
  const std::string_view held = kThrowFrames[std::size(kThrowFrames) - 1];
  for (int16_t p = static_cast<int16_t>(ActorX + kFlightStartDx); p <= kFlightLastX;
       p = static_cast<int16_t>(p + kFlightStepDx)) {
    clear_and_show(held, ActorX, ActorY);
    ShowFrame(kFireballFrame, p, kFlightY);
  }
  ShowFrame(kBurstFrame, kBurstX, kFlightY);
  closing_frame();
}

}  // namespace demo
