// A program of one's own on the window library: it opens a window, titled as the library titles it or
// with the title given as its argument, and says what SDL calls it, or why no window opened. The
// library's messages (no sound, say) name this program, not the demo.
#include <SDL.h>

#include <iostream>
#include <string>

#include <korvath/host/window.h>

namespace {

// The title of the one window open now.
std::string title_of_open_window() {
  for (Uint32 id = 0; id < 64; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowTitle(window);
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  host::WindowSettings settings;
  if (argc > 1) {
    settings.title = argv[1];
    settings.mute = true;
  }
  const auto window = host::open_window(settings);
  if (!window) {
    std::cout << "no window: " << host::window_unavailable().value_or("it could not be made") << "\n";
    return 1;
  }
  std::cout << "window: " << title_of_open_window() << "\n";
  return 0;
}
