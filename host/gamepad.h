// Gamepads (SDL game controllers) as the demo's keys: the d-pad or the left stick walks, the face and
// shoulder buttons play the moves, Start ends. Each holds its key down on the PC's keyboard while it is
// held, and types it. Pads come and go while the program runs.
#pragma once
#include <cstdint>
#include <map>
#include <optional>

#include "platform/machine.h"

union SDL_Event;
struct _SDL_GameController;

namespace host {

// The keystroke a pad's button types (SDL_GameControllerButton), if any.
std::optional<uint16_t> gamepad_button_keystroke(int sdl_button);

class Gamepads {
 public:
  // Opens the game-controller subsystem; SDL then reports the pads already there as added.
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Takes a pad's event (true) or leaves the event to others (false).
  bool handle(const SDL_Event& event, pc::Machine& machine);
  // A direction held keeps walking: its key again whenever the program has taken the last one.
  void repeat_held(pc::Machine& machine, uint64_t now_milliseconds);
  // A button or a direction was pressed since the last call (a paused window goes on at it).
  bool take_press();
  // While off, presses are seen (take_press) but type nothing: a paused PC takes no keys.
  void set_typing(bool typing) { typing_ = typing; }

 private:
  enum class Direction { kNone, kLeft, kRight };
  static uint16_t direction_key(Direction direction);
  void press_direction(pc::Machine& machine, Direction direction);
  void update_direction(pc::Machine& machine);
  void type(pc::Machine& machine, uint16_t keystroke);
  // The key of a keystroke goes down or comes up (a pad's keys are all on the main block).
  void hold(pc::Machine& machine, uint16_t keystroke, bool down);

  bool available_ = false;
  std::map<int32_t, _SDL_GameController*> open_;  // by joystick instance id
  bool dpad_left_ = false, dpad_right_ = false;
  Direction stick_ = Direction::kNone;
  bool triggers_[2] = {false, false};  // left, right
  Direction held_ = Direction::kNone;
  uint64_t last_typed_ = 0;
  bool pressed_ = false;
  bool typing_ = true;
};

}  // namespace host
