// Our helpers for time on the PC: its display starts 70 frames a second and its timer ticks 18.2 times
// a second, as the BIOS counts them; a program waits for either, or reads how much PC time has passed.
// PC time is virtual in a headless run (it passes only as the program's waits and polls spend it, so
// every run with the same keys sees the same times) and the wall clock in a window, where it stands
// still while the window is paused.
#pragma once
#include <cstdint>

#include "platform/clock.h"
#include "platform/display.h"

namespace lib {

inline constexpr int kFramesPerSecond = static_cast<int>(pc::Display::kFramesPerSecond);
inline constexpr double kTicksPerSecond = 1'193'182.0 / 65'536;

// Waits until the next frame starts: what was flipped into view before is then on screen. A program
// that draws a frame and waits for the next runs at a fixed step of 1/70 s.
void wait_frame();
// Waits for that many frame starts (none for 0 or less).
void wait_frames(int count);
// Waits for that many ticks of the timer (none for 0 or less).
void wait_ticks(int count);

// PC time since power-on.
pc::Nanoseconds pc_time();
// PC time since power-on in whole milliseconds.
int64_t pc_milliseconds();
// Frames started since power-on.
uint64_t frames_shown();
// The BIOS's tick count of the day, as programs of the time read it at 0040:006C.
uint32_t bios_ticks();

}  // namespace lib
