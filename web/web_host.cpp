// Frames, beeps and keys between the modelled PC and the page (korvath-page.js).
#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

#include "platform/machine.h"
#include "web/browser_keys.h"

// The page's side, in korvath-page.js: window.korvathPage.
EM_JS(void, page_show_picture, (const uint8_t* rgba, int graphics, double frame_number), {
  korvathPage.showPicture(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), graphics !== 0, frame_number);
});
EM_JS(void, page_beep, (), { korvathPage.beep(); });
EM_JS(void, page_waiting_for_key, (double frame_number), { korvathPage.waitingForKey(frame_number); });
EM_JS(void, page_console, (int stream, int character), { korvathPage.console(stream, character); });
// The oldest queued key event: its key name into the buffer and its modifiers as bits (1 Shift, 2 Ctrl,
// 4 Alt); -1 when the queue is empty.
EM_JS(int, page_take_key, (char* name, int capacity), {
  const event = korvathPage.takeKey();
  if (!event) return -1;
  stringToUTF8(event.key, name, capacity);
  return (event.shift ? 1 : 0) | (event.ctrl ? 2 : 0) | (event.alt ? 4 : 0);
});

namespace web {

void WebHost::present(const pc::Frame& frame) { show_if_changed(frame); }

// The page draws only when the picture changed: the PC presents 70 frames a second, mostly the same.
void WebHost::show_if_changed(const pc::Frame& frame) {
  if (shown_any_ && frame.graphics == shown_graphics_ &&
      (!frame.graphics || (frame.pixels == shown_.pixels && frame.palette == shown_.palette))) {
    return;
  }
  shown_any_ = true;
  shown_graphics_ = frame.graphics;
  shown_ = frame;
  if (frame.graphics) {
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
      const auto& colour = frame.palette[frame.pixels[i]];
      std::copy(colour.begin(), colour.end(), rgba_.begin() + i * 4);
      rgba_[i * 4 + 3] = 0xFF;
    }
  } else {
    // Text mode is shown dark, as the window shows it.
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
      rgba_[i * 4] = rgba_[i * 4 + 1] = rgba_[i * 4 + 2] = 0;
      rgba_[i * 4 + 3] = 0xFF;
    }
  }
  page_show_picture(rgba_.data(), frame.graphics, static_cast<double>(frame.number));
}

void WebHost::beep() { page_beep(); }

void WebHost::take_page_keys(pc::Machine& machine) {
  std::array<char, 32> name{};
  for (int bits; (bits = page_take_key(name.data(), static_cast<int>(name.size()))) >= 0;) {
    const KeyModifiers modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    if (const auto keystroke = browser_keystroke(name.data(), modifiers)) machine.type_key(*keystroke);
  }
}

void WebHost::keyboard_empty(pc::Machine& machine) {
  take_page_keys(machine);
  if (!machine.keyboard().empty()) return;
  machine.wait_for_next_frame();
  take_page_keys(machine);
  if (machine.keyboard().empty()) page_waiting_for_key(static_cast<double>(shown_.number));
}

void WebHost::console_output(uint8_t character) { page_console(1, character); }
void WebHost::error_output(uint8_t character) { page_console(2, character); }

}  // namespace web
