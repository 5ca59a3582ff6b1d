// The SDL2 window: the modelled VGA at 4:3 in the chosen scaling, the user's keys pressed and released on
// the PC's keyboard and typed into its type-ahead buffer, the speaker, full screen and the screenshot key.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/gamepad.h"
#include "host/picture_scaling.h"
#include "host/speaker.h"
#include "host/window.h"
#include "platform/us_keyboard.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

// PC keystrokes (scan code high, character low) for SDL events. A key is the US table's key at the place
// of its SDL scancode (pc::us_key_at_usage), looked up once when it goes down; nullptr for a key the PC
// lacks. A key that types a character is reported by its text, so the keyboard layout and Shift decide
// the character; the scan code is the PC key at the same place. Keys without text give their code
// through keydown_keystroke.
std::optional<uint16_t> keydown_keystroke(const pc::UsKey* key, uint16_t sdl_modifiers);
// Characters outside ASCII are left out: the demo's PC has no code page loaded for them.
std::vector<uint16_t> text_keystrokes(const char* utf8, const pc::UsKey* key_pressed);

// The pace of the speed keys: pages a second for a flip interval (0: unpaced), the next pace up or down
// from one, and its words for the title.
int pages_a_second(pc::Nanoseconds flip_interval);
int next_pace(int pages_a_second, bool faster);
std::string pace_text(int pages_a_second);

// A free name for the screenshot key: korvath-NNNN.png in the directory, created empty so that no other
// writer can take it.
std::filesystem::path claim_screenshot_name(const std::filesystem::path& directory);

class WindowFrontend final : public Frontend {
 public:
  // Takes over SDL's video subsystem, which the caller has initialised.
  WindowFrontend(SDL_Window* window, SDL_Renderer* renderer, std::unique_ptr<Speaker> speaker,
                 const WindowSettings& settings);
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  void show(const pc::Frame& frame) override;
  // Full screen on the display the window is on, or back to the window as it was.
  void toggle_fullscreen();
  void sound(std::span<const pc::SpeakerChange> changes) override;
  void poll(pc::Machine& machine) override;

 private:
  void handle_keydown(pc::Machine& machine, int scancode, uint16_t modifiers);
  // Full screen, the speed keys and the screenshot keys; true when the key was one of them.
  bool handle_window_key(pc::Machine& machine, int scancode, uint16_t modifiers);
  bool handle_window_event(const SDL_Event& event);
  void pause(pc::Machine& machine);
  void redraw();
  void enter_fullscreen();
  void leave_fullscreen();
  // The picture as the PC shows it (320 by 200), or as the window shows it.
  void write_screenshot(bool as_shown);
  // A line in the title for a few seconds.
  void show_notice(std::string text);
  void update_title();

  SDL_Window* window_;
  Scaling scaling_;
  std::filesystem::path shot_dir_;
  std::string name_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  PictureRect texture_rect_;
  std::unique_ptr<Speaker> speaker_;
  Gamepads gamepads_;
  std::unique_ptr<pc::Frame> shown_;  // the picture in the window now
  bool stale_ = true;                 // the window needs drawing again (resized, exposed, new picture)
  bool closed_ = false;
  bool termination_requested_ = false;
  const pc::UsKey* last_key_ = nullptr;  // the key whose text comes next
  bool swallow_text_ = false;         // the key that ended a pause is not typed
  bool paused_ = false;
  enum class FullScreen { kOff, kByWindowManager, kCovering } fullscreen_ = FullScreen::kOff;
  PictureRect windowed_;              // the window's place and size before full screen
  std::optional<int> pace_;           // pages a second, once the speed keys have changed it
  std::string title_;                 // as set on the window
  std::string notice_;
  uint64_t notice_until_ = 0;         // SDL ticks
};

}  // namespace host
