// Links the window part of the installed package and says whether a window could be opened.
#include <iostream>

#include "host/window_frontend.h"

int main() {
  host::WindowSettings options;
  options.mute = true;
  std::cout << (host::open_window(options) ? "window" : "no window") << "\n";
  return 0;
}
