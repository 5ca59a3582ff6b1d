// A program of one's own on the window library: it opens a window as the library sets it up, then one
// with a title of its own, and says what SDL calls each. The library's messages (no sound, say) name
// this program, not the demo.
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

void open_and_report(const host::WindowSettings& settings) {
  const auto window = host::open_window(settings);
  std::cout << (window ? "window: " + title_of_open_window() : "no window") << "\n";
}

}  // namespace

int main() {
  open_and_report({});  // with sound, which may not be there
  open_and_report({.mute = true, .title = "My game"});
  return 0;
}
