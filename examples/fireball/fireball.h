// Fireball: a small game on the library. Fireballs fly in from both sides at the sample fighter; he
// walks while an arrow is held, turning to face the way he goes, and kicks the way he faces: a
// fireball his kick meets bursts for a point, one that reaches him costs one of his three lives. The
// title plays a tune while it waits for Space; the game over screen says the score in English and
// Korean, and the end fades to black. The same game runs in a window, headless and in the web page.
#pragma once
#include <string_view>

namespace fireball {

// What the game tells whoever runs it, as it happens: each screen it shows ("title", "play", "over",
// and "fade" for the fade to black at the end), each time the fighter starts or stops walking (the way
// he goes: -1 left, 1 right, 0 standing; and where he is), each point and each life lost.
class Events {
 public:
  virtual ~Events() = default;
  virtual void screen(std::string_view name) = 0;
  virtual void walk(int direction, int x) = 0;
  virtual void point(int points) = 0;
  virtual void hit(int lives_left) = 0;
};

// The game as the PC's program, on the sample data set (drive C:): the title, games until the player
// quits (Q or Esc), and the fade at the end. Returns 0.
int play(Events& events);

}  // namespace fireball
