// Frames, the speaker and keys between the modelled PC and the page (korvath-page.js).
#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

#include "platform/machine.h"
#include "platform/us_keyboard.h"
#include "web/browser_keys.h"

// The page's side, in korvath-page.js: window.korvathPage.
EM_JS(void, page_show_picture, (const uint8_t* rgba, int bytes, int graphics, double frame_number), {
  korvathPage.showPicture(HEAPU8.subarray(rgba, rgba + bytes), graphics !== 0, frame_number);
});
EM_JS(void, page_beep, (), { korvathPage.beep(); });
EM_JS(void, page_speaker, (double at_ms, double hz, int bell, int first), {
  korvathPage.speaker(at_ms, hz, bell !== 0, first !== 0);
});
EM_JS(void, page_waiting_for_key, (), { korvathPage.waitingForKey(); });
EM_JS(void, page_console, (int stream, const char* bytes, int length), {
  korvathPage.console(stream, HEAPU8.subarray(bytes, bytes + length));
});
// The oldest queued key event: its place and key names into the buffers and its modifiers as bits
// (1 Shift, 2 Ctrl, 4 Alt), 8 for a key that comes up and 16 for every key let go (the page lost the
// keyboard); -1 when the queue is empty.
EM_JS(int, page_take_key, (char* code, char* key, int capacity), {
  const event = korvathPage.takeKey();
  if (!event) return -1;
  stringToUTF8(event.code || "", code, capacity);
  stringToUTF8(event.key || "", key, capacity);
  return (event.shift ? 1 : 0) | (event.ctrl ? 2 : 0) | (event.alt ? 4 : 0) | (event.type === "up" ? 8 : 0) |
         (event.type === "blur" ? 16 : 0);
});

namespace web {

namespace {
constexpr pc::Nanoseconds kMillisecond = 1'000'000;
// A program that looks at an empty keyboard more often than this in one frame is waiting for a key;
// then each further look waits for the next frame, a yield to the browser.
constexpr int kBusyLooksPerFrame = 64;
constexpr int kKeyUp = 8, kAllKeysUp = 16;
constexpr double kLongestBusyMilliseconds = 50;
}

void WebHost::take_turn(pc::Machine& machine, pc::HostTurn& turn) {
  if (!turn.console.empty()) page_console(1, turn.console.data(), static_cast<int>(turn.console.size()));
  if (!turn.errors.empty()) page_console(2, turn.errors.data(), static_cast<int>(turn.errors.size()));
  for (int i = 0; i < turn.beeps; ++i) page_beep();
  for (const pc::SpeakerChange& change : turn.speaker) {
    page_speaker(static_cast<double>(change.at) / kMillisecond, change.hz, change.bell ? 1 : 0,
                 &change == &turn.speaker.front() ? 1 : 0);
  }
  // Keys typed while a move plays go into the PC's type-ahead buffer at once, as on a PC.
  take_page_keys(machine);
  if (turn.frames_started > 0) {
    looks_this_frame_ = 0;
    show_if_changed(machine.picture());
    if (keyboard_idle_) {
      keyboard_idle_ = false;
      page_waiting_for_key();
    }
  }
  if (turn.reason == pc::WaitReason::kKeyboard) {
    if (machine.keyboard().empty()) {
      keyboard_idle_ = true;
      // No key, again and again: the program's next poll waits for the next frame, a yield to the browser.
      if (++looks_this_frame_ > kBusyLooksPerFrame) {
        turn.idle_wait = std::max<pc::Nanoseconds>(machine.display().next_frame_time() - turn.now, kMillisecond);
      }
    }
  } else if (turn.reason == pc::WaitReason::kTime) {
    yield_until(machine, turn.until);
  }
  // A program that polls a port or its keyboard without waiting still leaves the browser its thread.
  if (emscripten_get_now() - last_yield_ms_ > kLongestBusyMilliseconds) {
    emscripten_sleep(0);
    last_yield_ms_ = emscripten_get_now();
  }
}

// The browser has the thread until the wait's end or the next frame start, whichever comes first, so
// that every frame still gets its turn on time. The build unwinds the program's stack here.
void WebHost::yield_until(pc::Machine& machine, pc::Nanoseconds until) {
  const pc::Nanoseconds end = std::min(until, machine.display().next_frame_time());
  const pc::Nanoseconds remaining = end - machine.clock().now();
  if (remaining > 0) emscripten_sleep(static_cast<unsigned>((remaining + kMillisecond - 1) / kMillisecond));
  last_yield_ms_ = emscripten_get_now();
}

// The page draws only when the picture changed: the PC displays 70 frames a second, mostly the same.
void WebHost::show_if_changed(const pc::Frame& frame) {
  if (shown_any_ && frame.graphics == shown_.graphics &&
      (!frame.graphics || (frame.pixels == shown_.pixels && frame.palette == shown_.palette))) {
    return;
  }
  shown_any_ = true;
  shown_ = frame;
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    // Text mode is shown dark, as the window shows it.
    static constexpr std::array<uint8_t, 3> kDark{};
    const auto& colour = frame.graphics ? frame.palette[frame.pixels[i]] : kDark;
    std::copy(colour.begin(), colour.end(), rgba_.begin() + i * 4);
    rgba_[i * 4 + 3] = 0xFF;
  }
  page_show_picture(rgba_.data(), static_cast<int>(rgba_.size()), frame.graphics, static_cast<double>(frame.number));
}

void WebHost::take_page_keys(pc::Machine& machine) {
  std::array<char, 32> code{}, key{};
  for (int bits; (bits = page_take_key(code.data(), key.data(), static_cast<int>(code.size()))) >= 0;) {
    if (bits & kAllKeysUp) {
      machine.release_all_keys();
      continue;
    }
    const auto place = pc::us_make_code_named(code.data());
    if (bits & kKeyUp) {
      if (place) machine.release_key(*place);
      continue;
    }
    if (place) machine.press_key(*place);
    const KeyModifiers modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
    if (const auto keystroke = browser_keystroke(code.data(), key.data(), modifiers)) machine.type_key(*keystroke);
  }
  if (!machine.keyboard().empty()) keyboard_idle_ = false;
}

}  // namespace web
