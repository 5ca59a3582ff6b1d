// The window: picture layout and scaling done here on the CPU (so a screenshot is exactly what is shown),
// presented once for each new picture; keyboard events translated to PC keystrokes.
#include "host/window_frontend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>
#include <cstring>

#include "host/program_name.h"
#include "host/session_host.h"
#include "host/standard_error_silenced.h"
#include "host/window_messages.h"
#include "platform/us_keyboard.h"
#include "support/error.h"
#include "support/png.h"
#include "support/system_reason.h"

namespace host {

namespace {

std::string title_of(const WindowSettings& settings) {
  return settings.title.empty() ? program_name() : settings.title;
}

constexpr int kTitleBarAllowance = 48;  // usable bounds of a display include the window's decorations
constexpr uint64_t kNoticeMilliseconds = 4000;  // a notice stays over the picture and in the title this long
constexpr uint32_t kPausedWakeMilliseconds = 250;  // a paused window still clears old notices
constexpr uint64_t kPointerStillMilliseconds = 1500;  // the pointer hides once still this long
constexpr uint64_t kPlaceStillMilliseconds = 500;     // a moved window's place is kept once still this long
constexpr uint64_t kSettleMilliseconds = 1000;        // a new window's moves this early are the window manager's
constexpr int kVolumeStep = 10;                        // per cent
constexpr const char* kPausedText = "paused, any key goes on";

// The window's own keys, for the help over the picture.
constexpr const char* kWindowKeys[] = {
    "Pause          pause; any key goes on",
    "F1             these keys",
    "F11            scaling: sharp, integer, nearest",
    "Ctrl+F11, F12  slower, faster",
    "Ctrl+F8        sound off and on",
    "Ctrl+F9, F10   quieter, louder",
    "F12            screenshot as the PC shows it",
    "Shift+F12      screenshot as shown here",
    "Alt+F12        recording on and off",
    "Alt+Enter      full screen and back",
};
// The paces Ctrl+F11 and Ctrl+F12 step through, in pages a second; above the last, as fast as the
// display allows (70). Each is a whole number of the display's frames, so every page of a pace stays
// on screen as long as the others.
constexpr int kPaces[] = {1, 2, 5, 7, 10, 14, 35};

// How long a window manager has to make the window full screen before the window does it itself.
constexpr uint64_t kWindowManagerPatienceMilliseconds = 500;

// The size the window really has on the display server, where SDL can tell (X11): after a full-screen
// request SDL reports the display's size at once, whether or not anyone carried the request out.
// Xlib is already loaded by SDL's X11 driver; its one call here is looked up rather than linked.
std::optional<std::pair<int, int>> real_window_size(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  using GetGeometry = int (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
  static const auto get_geometry = [] {
    void* xlib = SDL_LoadObject("libX11.so.6");
    return xlib ? reinterpret_cast<GetGeometry>(SDL_LoadFunction(xlib, "XGetGeometry")) : nullptr;
  }();
  if (!get_geometry) return std::nullopt;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!get_geometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth)) {
    return std::nullopt;
  }
  return std::pair{static_cast<int>(width), static_cast<int>(height)};
#else
  (void)window;
  return std::nullopt;
#endif
}

bool is_modifier(int sdl_scancode) {
  return (sdl_scancode >= SDL_SCANCODE_LCTRL && sdl_scancode <= SDL_SCANCODE_RGUI) ||
         sdl_scancode == SDL_SCANCODE_CAPSLOCK || sdl_scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
         sdl_scancode == SDL_SCANCODE_SCROLLLOCK || sdl_scancode == SDL_SCANCODE_MODE;
}

// A notice as the first words of a line of its own.
std::string sentence(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// Paused, the picture is shown at half its brightness: seen in full screen too, with no title bar.
pc::Frame dimmed(const pc::Frame& frame) {
  pc::Frame half = frame;
  for (auto& colour : half.palette) {
    for (uint8_t& component : colour) component = static_cast<uint8_t>(component / 2);
  }
  return half;
}

}  // namespace

int pages_a_second(pc::Nanoseconds flip_interval) {
  if (flip_interval <= 0) return 0;
  return static_cast<int>(std::max<int64_t>(1, (1'000'000'000 + flip_interval / 2) / flip_interval));
}

int next_pace(int pages_a_second, bool faster) {
  const int current = pages_a_second == 0 ? std::numeric_limits<int>::max() : pages_a_second;
  if (faster) {
    for (const int pace : kPaces) {
      if (pace > current) return pace;
    }
    return 0;
  }
  for (auto pace = std::rbegin(kPaces); pace != std::rend(kPaces); ++pace) {
    if (*pace < current) return *pace;
  }
  return kPaces[0];
}

std::string pace_text(int pages_a_second) {
  if (pages_a_second == 0) return "as fast as the display allows";
  return std::to_string(pages_a_second) + (pages_a_second == 1 ? " page a second" : " pages a second");
}

std::optional<uint16_t> keydown_keystroke(const pc::UsKey* key, uint16_t sdl_modifiers) {
  if (!key) return std::nullopt;
  // Control with a letter types no text, but has a character on the PC.
  return pc::place_keystroke(*key, (sdl_modifiers & KMOD_SHIFT) != 0, (sdl_modifiers & KMOD_CTRL) != 0,
                             (sdl_modifiers & KMOD_NUM) == 0);
}

std::vector<uint16_t> text_keystrokes(const char* utf8, const pc::UsKey* key_pressed) {
  std::vector<uint16_t> keys;
  for (const char* c = utf8; *c; ++c) {
    const auto byte = static_cast<uint8_t>(*c);
    if (byte < 0x20 || byte > 0x7E) continue;
    // One key gives one character; a text of several (an input method's) takes the US keys' codes.
    const bool single = c == utf8 && c[1] == '\0';
    keys.push_back(single ? pc::typed_keystroke(key_pressed, *c) : pc::character_keystroke(*c));
  }
  return keys;
}

std::optional<uint16_t> bound_keystroke(const pc::UsKey* key, uint16_t sdl_modifiers) {
  if (key && key->kind == pc::UsKey::Kind::kTyping && !(sdl_modifiers & KMOD_CTRL)) {
    const char character = (sdl_modifiers & KMOD_SHIFT) && key->shifted ? key->shifted : key->plain;
    if (character) return pc::typed_keystroke(key, character);
  }
  return keydown_keystroke(key, sdl_modifiers);
}

std::filesystem::path claim_screenshot_name(const std::filesystem::path& directory, std::string_view extension) {
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "korvath-%04d", number);
    const std::filesystem::path path = directory / (name + std::string(extension));
    if (std::FILE* file = std::fopen(path.c_str(), "wx")) {
      std::fclose(file);
      return path;
    }
    if (errno == EEXIST) continue;
    const std::string reason =
        errno == ENOENT ? "there is no folder " + directory.string() : support::system_reason(errno);
    throw korvath::Error("cannot write " + path.string() + ": " + reason);
  }
}

WindowFrontend::WindowFrontend(SDL_Window* window, SDL_Renderer* renderer, const WindowSettings& settings)
    : window_(window),
      settings_(settings),
      shot_dir_(settings.shot_dir.empty() ? std::filesystem::path(".") : settings.shot_dir),
      name_(title_of(settings)),
      renderer_(renderer),
      picture_(std::in_place, renderer, settings.gpu),
      speaker_(settings.mute ? nullptr : std::make_unique<Speaker>(settings.volume)),
      pointer_moved_at_(SDL_GetTicks64()),
      settled_at_(SDL_GetTicks64() + kSettleMilliseconds) {
  settings_.scale.reset();
  redraw();
}

// A window manager frames a new window where its client area was asked to be, so the client lands lower
// and to the right by the frame; put back where it was asked for (SDL allows for the frame once it
// knows it), a remembered place stays where it was instead of creeping down at every start. None of
// these first moves is the player's, so none is kept.
void WindowFrontend::keep_start_position() {
  if (!settings_.position || fullscreen_ != FullScreen::kOff) return;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  if (x != settings_.position->x || y != settings_.position->y) {
    SDL_SetWindowPosition(window_, settings_.position->x, settings_.position->y);
  }
}

WindowFrontend::~WindowFrontend() {
  end_recording();
  if (place_changed_) report_change();
  speaker_.reset();
  picture_.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowFrontend::show(const pc::Frame& frame) {
  if (!shown_) {
    shown_ = std::make_unique<pc::Frame>(frame);
    stale_ = true;
  } else if (shown_->pixels != frame.pixels || shown_->palette != frame.palette) {
    *shown_ = frame;
    stale_ = true;
  }
  if (stale_) redraw();
}

// The speaker hears every change, muted or not (muted, it is held silent), so that it plays on as it should.
void WindowFrontend::sound(std::span<const pc::SpeakerChange> changes) {
  if (speaker_) speaker_->play(changes);
}

void WindowFrontend::record(const pc::Frame& frame) {
  if (!recorder_) return;
  try {
    recorder_->add(frame);
  } catch (const std::exception& e) {
    recorder_.reset();
    std::cerr << program_name() << ": the recording stopped: " << e.what() << "\n";
    show_notice(std::string("the recording stopped: ") + e.what());
  }
}

void WindowFrontend::poll(pc::Machine& machine) {
  pace_ = pages_a_second(machine.flip_interval());
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Keys held when the window loses the keyboard would never be seen to come up.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) machine.release_all_keys();
    if (gamepads_.handle(event, machine) || handle_window_event(event)) continue;
    switch (event.type) {
      case SDL_KEYDOWN:
        handle_keydown(machine, event.key.keysym.scancode, event.key.keysym.mod);
        break;
      case SDL_KEYUP:
        if (const auto key = pc::us_make_code_at_usage(bound_place(settings_.keys, event.key.keysym.scancode))) {
          machine.release_key(*key);
        }
        break;
      case SDL_TEXTINPUT:
        if (swallow_text_) break;
        for (const uint16_t key : text_keystrokes(event.text.text, last_key_)) machine.type_key(key);
        break;
      default:
        break;
    }
  }
  gamepads_.repeat_held(machine, SDL_GetTicks64());
  refresh();
  // Once: after the end the host still lets the PC set its text mode and show the last picture.
  if (closed_ && !termination_requested_) {
    machine.request_termination();
    termination_requested_ = true;
  }
}

void WindowFrontend::handle_keydown(pc::Machine& machine, int scancode, uint16_t modifiers) {
  swallow_text_ = false;
  if (handle_window_key(machine, scancode, modifiers)) return;
  if (scancode == SDL_SCANCODE_PAUSE) {
    pause(machine);
    return;
  }
  if (is_modifier(scancode)) {
    if (const auto key = pc::us_make_code_at_usage(scancode)) machine.press_key(*key);  // held, typing nothing
    return;
  }
  if (help_shown_) {  // the keys have been read: the picture is the player's again
    help_shown_ = false;
    stale_ = true;
  }
  // SDL's scancodes count the keys' places as USB keyboards do, so the US table reads them directly; the
  // event's one look-up (of the key it stands for, when bound) is kept for the text that follows it.
  const int place = bound_place(settings_.keys, scancode);
  last_key_ = pc::us_key_at_usage(place);
  if (const auto key = pc::us_make_code_at_usage(place)) machine.press_key(*key);
  if (place != scancode) {
    // A bound key types as the key it stands for, and its own text (the letter on it) is not typed.
    swallow_text_ = true;
    if (const auto key = bound_keystroke(last_key_, modifiers)) machine.type_key(*key);
    return;
  }
  if (const auto key = keydown_keystroke(last_key_, modifiers)) machine.type_key(*key);
}

// The events about the window itself: its closing, its moves, the pointer's, and whatever asks for it
// to be drawn again.
bool WindowFrontend::handle_window_event(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    closed_ = true;
    return true;
  }
  if (event.type == SDL_MOUSEMOTION) {
    pointer_moved_at_ = SDL_GetTicks64();
    update_pointer();
    return true;
  }
  if (event.type != SDL_WINDOWEVENT) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (SDL_GetTicks64() < settled_at_) {
        keep_start_position();
      } else if (fullscreen_ == FullScreen::kOff) {
        place_changed_ = true;
        place_changed_at_ = SDL_GetTicks64();
      }
      stale_ = true;
      break;
    default:
      stale_ = true;
      break;
  }
  return true;
}

// The keys the window keeps for itself, none of which the PC sees.
bool WindowFrontend::handle_window_key(pc::Machine& machine, int scancode, uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0, alt = (modifiers & KMOD_ALT) != 0;
  if (scancode == SDL_SCANCODE_RETURN && alt) {
    toggle_fullscreen();
    report_change();
  } else if (scancode == SDL_SCANCODE_F1) {
    help_shown_ = !help_shown_;
    stale_ = true;
  } else if (ctrl && (scancode == SDL_SCANCODE_F11 || scancode == SDL_SCANCODE_F12)) {
    change_pace(machine, scancode == SDL_SCANCODE_F12);
  } else if (scancode == SDL_SCANCODE_F11) {
    next_scaling();
  } else if (ctrl && scancode == SDL_SCANCODE_F8) {
    toggle_sound();
  } else if (ctrl && (scancode == SDL_SCANCODE_F9 || scancode == SDL_SCANCODE_F10)) {
    change_volume(scancode == SDL_SCANCODE_F10);
  } else if (alt && scancode == SDL_SCANCODE_F12) {
    toggle_recording();
  } else if (scancode == SDL_SCANCODE_F12 || scancode == SDL_SCANCODE_PRINTSCREEN) {
    write_screenshot((modifiers & KMOD_SHIFT) != 0);
  } else {
    return false;
  }
  return true;
}

void WindowFrontend::change_pace(pc::Machine& machine, bool faster) {
  pace_ = next_pace(pages_a_second(machine.flip_interval()), faster);
  machine.set_flip_interval(pace_ > 0 ? 1'000'000'000 / pace_ : 0);
  pace_changed_ = true;
  show_notice(pace_text(pace_));
  report_change();
}

void WindowFrontend::next_scaling() {
  settings_.scaling = settings_.scaling == Scaling::kSharp     ? Scaling::kInteger
                      : settings_.scaling == Scaling::kInteger ? Scaling::kNearest
                                                               : Scaling::kSharp;
  stale_ = true;
  show_notice(std::string("scaling: ") + scaling_name(settings_.scaling));
  report_change();
}

void WindowFrontend::toggle_sound() {
  settings_.mute = !settings_.mute;
  if (!settings_.mute && !speaker_) speaker_ = std::make_unique<Speaker>(settings_.volume);
  speaker_->hold(settings_.mute);
  show_notice(settings_.mute ? "sound off" : "sound on, volume " + std::to_string(settings_.volume) + "%");
  report_change();
}

void WindowFrontend::change_volume(bool louder) {
  settings_.volume = std::clamp(settings_.volume + (louder ? kVolumeStep : -kVolumeStep), 0, 100);
  if (speaker_) speaker_->set_volume(settings_.volume);
  show_notice("volume " + std::to_string(settings_.volume) + "%" + (settings_.mute ? " (sound off)" : ""));
  report_change();
}

// A recording of the window's own, into the screenshot folder: what the screen shows from now until the
// key again, as --record makes one.
void WindowFrontend::toggle_recording() {
  if (recorder_) {
    end_recording();
    return;
  }
  std::filesystem::path path;
  try {
    path = claim_screenshot_name(shot_dir_, ".gif");
    recorder_.emplace(path);
    show_notice("recording into " + path.string());
  } catch (const std::exception& e) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);
    std::cerr << program_name() << ": no recording: " << e.what() << "\n";
    show_notice(std::string("no recording: ") + e.what());
  }
}

void WindowFrontend::end_recording() {
  if (!recorder_) return;
  const std::filesystem::path path = recorder_->path();
  try {
    recorder_->finish();
    std::cout << "Recording written to " << path.string() << "\n" << std::flush;
    show_notice("recording saved: " + path.string());
  } catch (const std::exception& e) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // the empty file claimed for it
    std::cerr << program_name() << ": no recording: " << e.what() << "\n";
    show_notice(std::string("no recording: ") + e.what());
  }
  recorder_.reset();
}

// As the PC's Pause key: the PC stands still, time and all, until the next key, which is not typed.
// The window goes on being drawn, and its own keys work meanwhile.
void WindowFrontend::pause(pc::Machine& machine) {
  machine.pause_clock();
  machine.release_all_keys();  // a paused PC takes no keys, and sees none come up
  if (speaker_) speaker_->hold(true);  // nor sounds
  paused_ = true;
  stale_ = true;
  refresh();
  gamepads_.set_typing(false);
  gamepads_.take_press();
  while (paused_ && !closed_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kPausedWakeMilliseconds)) {
      if (gamepads_.handle(event, machine)) {
        if (gamepads_.take_press()) paused_ = false;  // a pad's button goes on too, and plays nothing
      } else if (!handle_window_event(event) && event.type == SDL_KEYDOWN &&
                 !handle_window_key(machine, event.key.keysym.scancode, event.key.keysym.mod) &&
                 !is_modifier(event.key.keysym.scancode)) {
        paused_ = false;
        swallow_text_ = true;  // the key's text follows as an event of its own
      }
    }
    refresh();
  }
  paused_ = false;
  gamepads_.set_typing(true);
  machine.resume_clock();
  if (speaker_) speaker_->hold(settings_.mute);
  stale_ = true;
  refresh();
}

void WindowFrontend::redraw() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) return;
  // SDL takes a full-screen size as the window's at once, whether or not anyone has made it so: the
  // picture is laid out for the part of the drawing that the window really shows.
  if (const auto real = real_window_size(window_)) {
    width = std::min(width, real->first);
    height = std::min(height, real->second);
  }
  picture_rect_ = picture_rect(settings_.scaling, width, height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (shown_) {
    // Black only around the picture, which covers the rest: in a large window the clear would cost
    // as much as a pass of the scaling.
    const PictureRect& p = picture_rect_;
    const SDL_Rect bars[] = {{0, 0, width, p.y}, {0, p.y + p.height, width, height - p.y - p.height},
                             {0, p.y, p.x, p.height}, {p.x + p.width, p.y, width - p.x - p.width, p.height}};
    SDL_RenderFillRects(renderer_, bars, 4);
  } else {
    SDL_RenderClear(renderer_);
  }
  if (shown_) picture_->draw(paused_ ? dimmed(*shown_) : *shown_, settings_.scaling, picture_rect_);
  draw_messages();
  SDL_RenderPresent(renderer_);
  stale_ = false;
}

// The lines in the picture's corner (paused, the last notice), and the keys in its middle on F1.
std::vector<std::string> WindowFrontend::corner_lines() const {
  std::vector<std::string> lines;
  if (paused_) lines.push_back(sentence(kPausedText));
  if (!notice_.empty()) lines.push_back(sentence(notice_));
  return lines;
}

std::vector<std::string> help_lines(const WindowSettings& settings) {
  std::vector<std::string> lines = settings.program_keys;
  if (!lines.empty()) lines.emplace_back();
  lines.insert(lines.end(), std::begin(kWindowKeys), std::end(kWindowKeys));
  if (!settings.keys.empty()) lines.push_back("Keys that stand for others:");
  for (const auto& [from, to] : settings.keys) lines.push_back("  " + key_binding_text({from, to}));
  return lines;
}

std::string WindowFrontend::messages_now() const {
  std::string text;
  for (const std::string& line : corner_lines()) text += line + "\n";
  if (help_shown_) text += "(keys)";
  return text;
}

void WindowFrontend::draw_messages() {
  shown_messages_ = messages_now();
  if (picture_rect_.width <= 0) return;
  const int scale = message_scale(picture_rect_.height);
  const int columns = message_columns(picture_rect_, scale);
  const auto draw_box = [&](const std::vector<std::string>& lines, MessagePlace place) {
    if (lines.empty() || columns <= 0) return;
    const MessageBox box = message_box(lines, columns);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, box.width, box.height);
    if (!texture) return;
    SDL_UpdateTexture(texture, nullptr, box.argb.data(), box.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    const PictureRect at = message_rect(picture_rect_, box, scale, place);
    const SDL_Rect target{at.x, at.y, at.width, at.height};
    SDL_RenderCopy(renderer_, texture, nullptr, &target);
    SDL_DestroyTexture(texture);
  };
  draw_box(corner_lines(), MessagePlace::kCorner);
  if (help_shown_) draw_box(help_lines(settings_), MessagePlace::kMiddle);
}

void WindowFrontend::toggle_fullscreen() {
  if (fullscreen_ == FullScreen::kOff) enter_fullscreen();
  else leave_fullscreen();
  settings_.fullscreen = fullscreen_ != FullScreen::kOff;
  stale_ = true;
  update_pointer();
}

// Full screen is asked of the window manager; where none carries it out (no window manager at all),
// the window itself covers the display, without its border.
void WindowFrontend::enter_fullscreen() {
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) return;
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  fullscreen_ = FullScreen::kByWindowManager;
  if (!real_window_size(window_)) return;  // only where the real size can be known is it checked
  const uint64_t deadline = SDL_GetTicks64() + kWindowManagerPatienceMilliseconds;
  while (SDL_GetTicks64() < deadline) {
    SDL_PumpEvents();
    const auto size = real_window_size(window_);
    if (size && size->first == display.w && size->second == display.h) return;
    SDL_Delay(10);
  }
  SDL_SetWindowFullscreen(window_, 0);
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  SDL_RaiseWindow(window_);
  fullscreen_ = FullScreen::kCovering;
}

// Back to the window as it was: its place and its size.
void WindowFrontend::leave_fullscreen() {
  if (fullscreen_ == FullScreen::kByWindowManager) SDL_SetWindowFullscreen(window_, 0);
  else SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
  SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  fullscreen_ = FullScreen::kOff;
}

void WindowFrontend::write_screenshot(bool as_shown) {
  if (!shown_ || (as_shown && picture_rect_.width == 0)) return;
  std::filesystem::path path;
  try {
    path = claim_screenshot_name(shot_dir_);
    if (as_shown) {
      // As the window shows it: scaled as on the CPU, which the GPU's picture equals within the rounding
      // of its filter, and dimmed while paused; the messages over it are not part of the picture.
      support::write_png_rgb(path, picture_rect_.width, picture_rect_.height,
                             scale_picture(paused_ ? dimmed(*shown_) : *shown_, settings_.scaling,
                                           picture_rect_.width, picture_rect_.height));
    } else {
      support::write_png_rgb(path, pc::kScreenWidth, pc::kScreenHeight, frame_to_rgb(*shown_));
    }
    std::cout << "Screenshot written to " << path.string() << "\n" << std::flush;
    show_notice("screenshot " + path.string());
  } catch (const std::exception& e) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);  // the empty file claimed for it
    std::cerr << program_name() << ": no screenshot: " << e.what() << "\n";
    show_notice(std::string("no screenshot: ") + e.what());
  }
}

void WindowFrontend::show_notice(std::string text) {
  notice_ = std::move(text);
  notice_until_ = SDL_GetTicks64() + kNoticeMilliseconds;
  stale_ = true;
}

// The picture first, then the title: whoever reads the title finds the picture already as it says.
void WindowFrontend::refresh() {
  if (!notice_.empty() && SDL_GetTicks64() >= notice_until_) notice_.clear();
  if (messages_now() != shown_messages_) stale_ = true;
  if (stale_) redraw();
  update_pointer();
  report_place_change_when_still();
  update_title();
}

// The game's name, then what the player should know now: paused, the pace if changed, the last notice.
void WindowFrontend::update_title() {
  std::string title = name_;
  if (paused_) title += std::string(" - ") + kPausedText;
  if (pace_changed_) title += " - " + pace_text(pace_);
  if (recorder_) title += " - recording";
  if (!notice_.empty()) title += " - " + notice_;
  if (title != title_) {
    SDL_SetWindowTitle(window_, title.c_str());
    title_ = title;
  }
}

// The pointer is of no use over the picture in full screen, nor once it has been still for a moment.
void WindowFrontend::update_pointer() {
  const bool show = fullscreen_ == FullScreen::kOff &&
                    SDL_GetTicks64() - pointer_moved_at_ < kPointerStillMilliseconds;
  if (show == pointer_shown_) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  pointer_shown_ = show;
}

void WindowFrontend::report_change() {
  place_changed_ = false;
  if (!settings_.changed) return;
  WindowSettings now = settings_;
  if (fullscreen_ == FullScreen::kOff) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  }
  now.size = WindowSize{windowed_.width, windowed_.height};
  now.position = ScreenPoint{windowed_.x, windowed_.y};
  settings_.changed(now, pace_);
}

// A window being dragged or resized moves many times; its place is reported once it has kept still.
void WindowFrontend::report_place_change_when_still() {
  if (place_changed_ && SDL_GetTicks64() - place_changed_at_ >= kPlaceStillMilliseconds) report_change();
}

namespace {

// Starts SDL's video on a display someone can see; the reason when there is none.
std::optional<std::string> start_video() {
  bool started = false;
  {
    const StandardErrorSilenced quiet;  // libwayland's complaint of a missing runtime directory, say
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (!started) return std::string("no display answers (") + SDL_GetError() + ")";
  // SDL falls back on drivers that show nothing to anyone; a run that no one can see is a headless one.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
      const char* display = std::getenv(variable);
      if (display && *display) return std::string("the display ") + display + " does not answer";
    }
    return "SDL found only its " + driver + " video driver, which shows nothing on a screen";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> window_unavailable() {
  std::optional<std::string> reason = start_video();
  if (!reason) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return reason;
}

namespace {

// The usable part of the display a point lies on, or of the first display.
SDL_Rect usable_bounds(const std::optional<ScreenPoint>& at) {
  int display = 0;
  for (int i = 0; at && i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    const SDL_Point point{at->x, at->y};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) display = i;
  }
  SDL_Rect usable{0, 0, scaled_window(1).width, scaled_window(1).height + kTitleBarAllowance};
  SDL_GetDisplayUsableBounds(display, &usable);
  return usable;
}

// The start size: the scale asked for, a remembered size, or the largest scale that fits; never more
// than the display has room for, and said so in one line when a size asked for is made smaller.
WindowSize start_size(const WindowSettings& settings, const SDL_Rect& usable) {
  const int room_width = usable.w, room_height = usable.h - kTitleBarAllowance;
  const std::string screen = " does not fit the screen (" + std::to_string(usable.w) + " by " +
                             std::to_string(usable.h) + " to use)";
  if (settings.scale) {
    const PictureRect asked = scaled_window(*settings.scale);
    if (asked.width <= room_width && asked.height <= room_height) return {asked.width, asked.height};
    const int fits = largest_scale(room_width, room_height);
    std::cerr << program_name() << ": a window of scale " << *settings.scale << " (" << asked.width << " by "
              << asked.height << ")" << screen << ", so it opens at scale " << fits << "\n";
    return {scaled_window(fits).width, scaled_window(fits).height};
  }
  if (settings.size) {
    const WindowSize fitting{std::clamp(settings.size->width, 1, std::max(1, room_width)),
                             std::clamp(settings.size->height, 1, std::max(1, room_height))};
    if (fitting != *settings.size) {
      std::cerr << program_name() << ": a window of " << settings.size->width << " by " << settings.size->height
                << screen << ", so it opens at " << fitting.width << " by " << fitting.height << "\n";
    }
    return fitting;
  }
  const PictureRect largest = scaled_window(largest_scale(room_width, room_height));
  return {largest.width, largest.height};
}

// A remembered place, moved as little as it takes for the window to lie on the display.
ScreenPoint start_position(const ScreenPoint& asked, const WindowSize& size, const SDL_Rect& usable) {
  return {std::clamp(asked.x, usable.x, std::max(usable.x, usable.x + usable.w - size.width)),
          std::clamp(asked.y, usable.y, std::max(usable.y, usable.y + usable.h - kTitleBarAllowance - size.height))};
}

}  // namespace

std::unique_ptr<Frontend> open_window(const WindowSettings& settings) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (start_video()) return nullptr;
  const SDL_Rect usable = usable_bounds(settings.position);
  const WindowSize size = start_size(settings, usable);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (settings.position) {
    const ScreenPoint at = start_position(*settings.position, size, usable);
    x = at.x;
    y = at.y;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* window = SDL_CreateWindow(title_of(settings).c_str(), x, y, size.width, size.height, flags);
  if (!window) {
    std::cerr << program_name() << ": no window (" << SDL_GetError() << ")\n";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Presenting with the display's retrace keeps a picture from tearing; not every driver offers it.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    std::cerr << program_name() << ": no window (" << SDL_GetError() << ")\n";
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  auto frontend = std::make_unique<WindowFrontend>(window, renderer, settings);
  if (settings.fullscreen) frontend->toggle_fullscreen();
  return frontend;
}

}  // namespace host
