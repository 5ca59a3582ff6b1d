// Pad events to the demo's keys, as if typed on the PC's keyboard.
#include "host/gamepad.h"

#include <SDL.h>

#include "platform/keyboard.h"

namespace host {

namespace {

// A stick or trigger counts as pressed past the first, and released again below the second: a stick
// resting near the middle does not flicker between the two.
constexpr int16_t kPressedAt = 16000, kReleasedBelow = 8000;
// A held direction types its key again this long after the last, once the program has taken it.
constexpr uint64_t kRepeatMilliseconds = 120;

struct ButtonKey {
  int button;
  char character;
};
// A button with no row here types nothing, though handle still counts its press for take_press.
constexpr ButtonKey kButtonKeys[] = {
    {SDL_CONTROLLER_BUTTON_X, '7'},              // punch
    {SDL_CONTROLLER_BUTTON_Y, '9'},              // high kick
    {SDL_CONTROLLER_BUTTON_A, '3'},              // low kick
    {SDL_CONTROLLER_BUTTON_B, '2'},              // middle kick
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, '1'},   // low punch
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, '8'},  // spinning kick
    {SDL_CONTROLLER_BUTTON_START, 'Q'},          // the end
};

}  // namespace

std::optional<uint16_t> gamepad_button_keystroke(int sdl_button) {
  for (const ButtonKey& key : kButtonKeys) {
    if (key.button == sdl_button) return pc::character_keystroke(key.character);
  }
  return std::nullopt;
}

// SDL_InitSubSystem returns 0 on success. After a failure the object still exists, and the
// destructor then leaves the subsystem alone.
Gamepads::Gamepads() { available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

// The pads are closed first, while the subsystem that owns them is still running.
Gamepads::~Gamepads() {
  for (const auto& [id, pad] : open_) SDL_GameControllerClose(pad);
  if (available_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::handle(const SDL_Event& event, pc::Machine& machine) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // In an added event `which` is a device index, but in a removed event it is the instance id,
      // so the map is keyed by the id asked of the opened pad.
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
        open_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (const auto pad = open_.find(event.cdevice.which); pad != open_.end()) {
        SDL_GameControllerClose(pad->second);
        open_.erase(pad);
      }
      // The direction state is shared by all pads, so it is cleared only when the last one goes;
      // update_direction then releases the key that held_ still names.
      if (open_.empty()) {
        dpad_left_ = dpad_right_ = false;
        stick_ = Direction::kNone;
        update_direction(machine);
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) {
        dpad_left_ = down;
      } else if (event.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
        dpad_right_ = down;
      } else {
        const auto key = gamepad_button_keystroke(event.cbutton.button);
        if (key) hold(machine, *key, down);
        if (down) {
          pressed_ = true;
          if (key) type(machine, *key);
        }
        return true;
      }
      update_direction(machine);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int16_t value = event.caxis.value;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        // Between the two thresholds the stick keeps its last direction: 17000 gives right, 12000
        // stays right, 7999 gives none. A swing straight to -17000 gives left without passing
        // through none.
        if (value > kPressedAt) stick_ = Direction::kRight;
        else if (value < -kPressedAt) stick_ = Direction::kLeft;
        else if (value > -kReleasedBelow && value < kReleasedBelow) stick_ = Direction::kNone;
        update_direction(machine);
      } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                 event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // A trigger sends many motion events during one pull; its flag makes the pull type once.
        bool& held = triggers_[event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? 1 : 0];
        if (!held && value > kPressedAt) {
          held = true;
          pressed_ = true;
          hold(machine, pc::character_keystroke('5'), true);
          type(machine, pc::character_keystroke('5'));
        } else if (held && value < kReleasedBelow) {
          held = false;
          // Both triggers share one key, so it comes up only when neither is held.
          if (!triggers_[0] && !triggers_[1]) hold(machine, pc::character_keystroke('5'), false);
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// The d-pad and the stick together give one direction; a new one types its key at once.
void Gamepads::update_direction(pc::Machine& machine) {
  Direction now = stick_;
  // One d-pad side alone overrides the stick; both or neither leave the choice to the stick.
  if (dpad_right_ != dpad_left_) now = dpad_right_ ? Direction::kRight : Direction::kLeft;
  if (now == held_) return;
  // The old key is released before the new one goes down, so a reversal never holds both.
  if (held_ != Direction::kNone) hold(machine, direction_key(held_), false);
  held_ = now;
  if (now != Direction::kNone) {
    hold(machine, direction_key(now), true);
    press_direction(machine, now);
  }
}

uint16_t Gamepads::direction_key(Direction direction) {
  // Anything but right gives the left key, so callers must rule out kNone first.
  return pc::character_keystroke(direction == Direction::kRight ? '6' : '4');
}

void Gamepads::press_direction(pc::Machine& machine, Direction direction) {
  pressed_ = true;
  type(machine, direction_key(direction));
  last_typed_ = SDL_GetTicks64();
}

void Gamepads::repeat_held(pc::Machine& machine, uint64_t now_milliseconds) {
  // Waiting for an empty keyboard buffer keeps repeats from piling up and walking on after the
  // direction is let go.
  if (held_ == Direction::kNone || !machine.keyboard().empty()) return;
  // The caller's time must be on the clock of SDL_GetTicks64, as the difference is unsigned. With
  // the last key at 1000, 1119 is too early and 1120 types.
  if (now_milliseconds - last_typed_ < kRepeatMilliseconds) return;
  press_direction(machine, held_);
  last_typed_ = now_milliseconds;
}

void Gamepads::type(pc::Machine& machine, uint16_t keystroke) {
  if (typing_) machine.type_key(keystroke);
}

void Gamepads::hold(pc::Machine& machine, uint16_t keystroke, bool down) {
  // The high byte of a keystroke is its scan code: 0x1234 would give 0x12.
  const pc::MakeCode key{static_cast<uint8_t>(keystroke >> 8)};
  // A release goes through even while typing is off, so a key held when it was switched off does
  // not stay down.
  if (!down) {
    machine.release_key(key);
  } else if (typing_) {
    machine.press_key(key);
  }
}

// Reading clears the flag, so presses since the last call are reported once, however many there
// were.
bool Gamepads::take_press() {
  const bool pressed = pressed_;
  pressed_ = false;
  return pressed;
}

}  // namespace host
