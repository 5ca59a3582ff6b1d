// The SDL2 window: the modelled VGA at 4:3 in the chosen scaling, the user's keys pressed and released on
// the PC's keyboard and typed into its type-ahead buffer, the speaker, full screen, pause, the pace,
// screenshots and recordings, with messages over the picture and the player's changes to the settings
// handed back to the program to keep.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/frontend.h"
#include "host/gamepad.h"
#include "host/gif_recorder.h"
#include "host/picture_scaling.h"
#include "host/speaker.h"
#include "host/window.h"
#include "host/window_picture.h"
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
// What a key bound to the PC key `key` gives (host/key_bindings.h): a typing key its US character (with
// Shift the shifted one), whatever the layout; any other key as keydown_keystroke has it.
std::optional<uint16_t> bound_keystroke(const pc::UsKey* key, uint16_t sdl_modifiers);

// The pace of the speed keys: pages a second for a flip interval (0: unpaced), the next pace up or down
// from one, and its words for the title.
int pages_a_second(pc::Nanoseconds flip_interval);
int next_pace(int pages_a_second, bool faster);
std::string pace_text(int pages_a_second);

// A free name for the screenshot and recording keys: korvath-NNNN.png (or the extension given) in the
// directory, created empty so that no other writer can take it.
std::filesystem::path claim_screenshot_name(const std::filesystem::path& directory, std::string_view extension = ".png");

class WindowFrontend final : public Frontend {
 public:
  // Takes over SDL's video subsystem, which the caller has initialised.
  WindowFrontend(SDL_Window* window, SDL_Renderer* renderer, const WindowSettings& settings);
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  void show(const pc::Frame& frame) override;
  // Full screen on the display the window is on, or back to the window as it was.
  void toggle_fullscreen();
  void sound(std::span<const pc::SpeakerChange> changes) override;
  void poll(pc::Machine& machine) override;
  bool recording() const override { return recorder_.has_value(); }
  void record(const pc::Frame& frame) override;

  // Whether the picture is scaled on the GPU (see host/window_picture.h).
  bool scales_on_gpu() const { return picture_->on_gpu(); }
  // Whether the mouse pointer shows over the window now.
  bool pointer_shown() const { return pointer_shown_; }

 private:
  void handle_keydown(pc::Machine& machine, int scancode, uint16_t modifiers);
  // The window's own keys; true when the key was one of them.
  bool handle_window_key(pc::Machine& machine, int scancode, uint16_t modifiers);
  bool handle_window_event(const SDL_Event& event);
  void pause(pc::Machine& machine);
  void change_pace(pc::Machine& machine, bool faster);
  void next_scaling();
  void toggle_sound();
  void change_volume(bool louder);
  void toggle_recording();
  void end_recording();
  void redraw();
  void draw_messages();
  std::vector<std::string> corner_lines() const;
  // All the messages say now, to tell when they must be drawn again.
  std::string messages_now() const;
  void enter_fullscreen();
  void leave_fullscreen();
  // The picture as the PC shows it (320 by 200), or as the window shows it.
  void write_screenshot(bool as_shown);
  // A message over the picture and in the title for a few seconds.
  void show_notice(std::string text);
  // The picture, its messages and the title as they should be now (a notice's time may be up), the
  // pointer as its stillness has it, and a moved window's place once it keeps still.
  void refresh();
  void update_title();
  void update_pointer();
  // The player changed a setting: tell the program, now or (for a window being dragged) a little later.
  void report_change();
  void report_place_change_when_still();
  void keep_start_position();

  SDL_Window* window_;
  WindowSettings settings_;             // as the player has them now
  std::filesystem::path shot_dir_;
  std::string name_;
  SDL_Renderer* renderer_;
  std::optional<WindowPicture> picture_;  // gone before the renderer it draws with
  PictureRect picture_rect_;              // where the picture is in the window now
  std::unique_ptr<Speaker> speaker_;      // none while muted from the start
  Gamepads gamepads_;
  std::unique_ptr<pc::Frame> shown_;  // the picture in the window now
  bool stale_ = true;                 // the window needs drawing again (resized, exposed, new picture)
  bool closed_ = false;
  bool termination_requested_ = false;
  const pc::UsKey* last_key_ = nullptr;  // the key whose text comes next
  bool swallow_text_ = false;         // the key that ended a pause, or a bound key, is not typed as text
  bool paused_ = false;
  enum class FullScreen { kOff, kByWindowManager, kCovering } fullscreen_ = FullScreen::kOff;
  PictureRect windowed_;              // the window's place and size before full screen
  int pace_ = 0;                      // pages a second, as the machine paces now
  bool pace_changed_ = false;         // the speed keys changed it: the title says so
  std::string title_;                 // as set on the window
  std::string notice_;
  uint64_t notice_until_ = 0;         // SDL ticks
  bool help_shown_ = false;
  std::string shown_messages_;        // what the messages over the picture said when last drawn
  bool pointer_shown_ = true;
  uint64_t pointer_moved_at_ = 0;     // SDL ticks
  bool place_changed_ = false;        // moved or resized; reported once it has been still a moment
  uint64_t place_changed_at_ = 0;
  uint64_t settled_at_ = 0;           // SDL ticks from which the window's moves are the player's
  std::optional<GifRecorder> recorder_;
};

// What F1 shows over the picture: the program's keys, the window's, and the keys bound to others.
std::vector<std::string> help_lines(const WindowSettings& settings);

}  // namespace host
