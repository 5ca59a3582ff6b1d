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
constexpr uint64_t kNoticeMilliseconds = 4000;  // a screenshot's notice stays in the title this long
constexpr uint32_t kPausedWakeMilliseconds = 250;  // a paused window still clears old notices
// The paces Ctrl+F11 and Ctrl+F12 step through, in pages a second; above the last, as fast as can be.
constexpr int kPaces[] = {1, 2, 3, 5, 7, 10, 14, 20, 30, 50};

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

std::filesystem::path claim_screenshot_name(const std::filesystem::path& directory) {
  for (int number = 1;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "korvath-%04d.png", number);
    const std::filesystem::path path = directory / name;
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

WindowFrontend::WindowFrontend(SDL_Window* window, SDL_Renderer* renderer, std::unique_ptr<Speaker> speaker,
                               const WindowSettings& settings)
    : window_(window),
      scaling_(settings.scaling),
      shot_dir_(settings.shot_dir.empty() ? std::filesystem::path(".") : settings.shot_dir),
      name_(title_of(settings)),
      renderer_(renderer),
      speaker_(std::move(speaker)) {
  redraw();
}

WindowFrontend::~WindowFrontend() {
  speaker_.reset();
  if (texture_) SDL_DestroyTexture(texture_);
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

void WindowFrontend::sound(std::span<const pc::SpeakerChange> changes) {
  if (speaker_) speaker_->play(changes);
}

void WindowFrontend::poll(pc::Machine& machine) {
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
        if (const auto key = pc::us_make_code_at_usage(event.key.keysym.scancode)) machine.release_key(*key);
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
  if (stale_) redraw();
  update_title();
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
  // SDL's scancodes count the keys' places as USB keyboards do, so the US table reads them directly; the
  // event's one look-up is kept for the text that follows it.
  last_key_ = pc::us_key_at_usage(scancode);
  if (const auto key = pc::us_make_code_at_usage(scancode)) machine.press_key(*key);  // the modifiers too
  if (const auto key = keydown_keystroke(last_key_, modifiers)) machine.type_key(*key);
}

// The events about the window itself: its closing, and whatever asks for it to be drawn again.
bool WindowFrontend::handle_window_event(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    closed_ = true;
    return true;
  }
  if (event.type != SDL_WINDOWEVENT) return false;
  if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
  else stale_ = true;
  return true;
}

// The keys the window keeps for itself, none of which the PC would have seen as a key of its own.
bool WindowFrontend::handle_window_key(pc::Machine& machine, int scancode, uint16_t modifiers) {
  if (scancode == SDL_SCANCODE_RETURN && (modifiers & KMOD_ALT)) {
    toggle_fullscreen();
    return true;
  }
  if ((modifiers & KMOD_CTRL) && (scancode == SDL_SCANCODE_F11 || scancode == SDL_SCANCODE_F12)) {
    const int pace = next_pace(pages_a_second(machine.flip_interval()), scancode == SDL_SCANCODE_F12);
    machine.set_flip_interval(pace > 0 ? 1'000'000'000 / pace : 0);
    pace_ = pace;
    update_title();
    return true;
  }
  if (scancode == SDL_SCANCODE_F12 || scancode == SDL_SCANCODE_PRINTSCREEN) {
    write_screenshot((modifiers & KMOD_SHIFT) != 0);
    return true;
  }
  return false;
}

// As the PC's Pause key: the PC stands still, time and all, until the next key, which is not typed.
// The window goes on being drawn, and its own keys work meanwhile.
void WindowFrontend::pause(pc::Machine& machine) {
  machine.pause_clock();
  machine.release_all_keys();  // a paused PC takes no keys, and sees none come up
  if (speaker_) speaker_->hold(true);  // nor sounds
  paused_ = true;
  redraw();
  update_title();
  gamepads_.set_typing(false);
  gamepads_.take_press();
  while (paused_ && !closed_) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, kPausedWakeMilliseconds)) {
      update_title();
      continue;
    }
    if (gamepads_.handle(event, machine)) {
      if (gamepads_.take_press()) paused_ = false;  // a pad's button goes on too, and plays nothing
      continue;
    }
    if (handle_window_event(event)) {
      if (stale_) redraw();
      continue;
    }
    switch (event.type) {
      case SDL_KEYDOWN:
        if (handle_window_key(machine, event.key.keysym.scancode, event.key.keysym.mod)) break;
        if (is_modifier(event.key.keysym.scancode)) break;
        paused_ = false;
        swallow_text_ = true;  // the key's text follows as an event of its own
        break;
      default:
        break;
    }
    if (stale_) redraw();
  }
  paused_ = false;
  gamepads_.set_typing(true);
  machine.resume_clock();
  if (speaker_) speaker_->hold(false);
  redraw();
  update_title();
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
  const PictureRect rect = picture_rect(scaling_, width, height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown_) {
    if (!texture_ || rect.width != texture_rect_.width || rect.height != texture_rect_.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, rect.width,
                                   rect.height);
    }
    texture_rect_ = rect;
    if (texture_) {
      std::vector<uint8_t> rgb = scale_picture(*shown_, scaling_, rect.width, rect.height);
      // Paused, the picture is shown at half its brightness: seen in full screen too, with no title bar.
      if (paused_) {
        for (uint8_t& component : rgb) component = static_cast<uint8_t>(component / 2);
      }
      SDL_UpdateTexture(texture_, nullptr, rgb.data(), rect.width * 3);
      const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
      SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    }
  }
  SDL_RenderPresent(renderer_);
  stale_ = false;
}

void WindowFrontend::toggle_fullscreen() {
  if (fullscreen_ == FullScreen::kOff) enter_fullscreen();
  else leave_fullscreen();
  stale_ = true;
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
  if (!shown_ || (as_shown && texture_rect_.width == 0)) return;
  std::filesystem::path path;
  try {
    path = claim_screenshot_name(shot_dir_);
    if (as_shown) {
      support::write_png_rgb(path, texture_rect_.width, texture_rect_.height,
                             scale_picture(*shown_, scaling_, texture_rect_.width, texture_rect_.height));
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
  update_title();
}

// The game's name, then what the player should know now: paused, the pace if changed, the last notice.
void WindowFrontend::update_title() {
  if (!notice_.empty() && SDL_GetTicks64() >= notice_until_) notice_.clear();
  std::string title = name_;
  if (paused_) title += " - paused, any key goes on";
  if (pace_) title += " - " + pace_text(*pace_);
  if (!notice_.empty()) title += " - " + notice_;
  if (title != title_) {
    SDL_SetWindowTitle(window_, title.c_str());
    title_ = title;
  }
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

std::unique_ptr<Frontend> open_window(const WindowSettings& settings) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (start_video()) return nullptr;
  int scale = 1;
  if (settings.scale) {
    scale = *settings.scale;
  } else {
    SDL_Rect usable{0, 0, scaled_window(1).width, scaled_window(1).height + kTitleBarAllowance};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = largest_scale(usable.w, usable.h - kTitleBarAllowance);
  }
  const PictureRect size = scaled_window(scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* window = SDL_CreateWindow(title_of(settings).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                        size.height, flags);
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
  auto speaker = settings.mute ? nullptr : std::make_unique<Speaker>();
  auto frontend = std::make_unique<WindowFrontend>(window, renderer, std::move(speaker), settings);
  if (settings.fullscreen) frontend->toggle_fullscreen();
  return frontend;
}

}  // namespace host
