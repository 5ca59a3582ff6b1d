// The moves: fixed flip-books of frame files at positions worked out from ActorX and ActorY.
#include "demo/demo.h"

#include "video/scr.h"

namespace demo {

namespace {
std::string walk_frame(int number) { return "ZDWALK" + std::to_string(number) + ".MCS"; }
}  // namespace

void Demo::clear_and_show(std::string_view name, int16_t x, int16_t y) {
  lib::ScrClear(1);
  ShowFrame(name, x, y);
}

void Demo::closing_frame() { clear_and_show("ZDSTAND.MCS", ActorX, ActorY); }

void Demo::play_shots(std::span<const Shot> shots) {
  for (const Shot& shot : shots) clear_and_show(shot.file, ActorX, static_cast<int16_t>(ActorY + shot.dy));
  closing_frame();
}

// Both walks draw their five frames from the position before the step, 10 pixels apart.
void Demo::walk_right() {
  for (int i = 0; i < 5; ++i) clear_and_show(walk_frame(i + 1), static_cast<int16_t>(ActorX + 5 + 10 * i), ActorY);
  ActorX = static_cast<int16_t>(ActorX + 45);
  closing_frame();
}

void Demo::walk_left() {
  for (int i = 0; i < 5; ++i) clear_and_show(walk_frame(5 - i), static_cast<int16_t>(ActorX - 5 - 10 * i), ActorY);
  ActorX = static_cast<int16_t>(ActorX - 45);
  closing_frame();
}

// The projectile frames follow no clear: they land on what ShowFrame left on the draw page.
void Demo::play_poong() {
  for (int i = 1; i <= 8; ++i) clear_and_show("ZDPOONG" + std::to_string(i) + ".MCS", ActorX, ActorY);
  for (int16_t p = static_cast<int16_t>(ActorX + 155); p <= 300; p = static_cast<int16_t>(p + 30)) {
    clear_and_show("ZDPOONG8.MCS", ActorX, ActorY);
    ShowFrame("POONG1.MCS", p, 85);
  }
  ShowFrame("POONG2.MCS", 280, 85);
  closing_frame();
}

}  // namespace demo
