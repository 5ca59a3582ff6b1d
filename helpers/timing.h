// Our helpers for time on the PC: its display starts 70 frames a second (wait_frames, helpers/helpers.h,
// waits for them) and its timer ticks 18.2 times a second, as the BIOS counts them; a program waits for
// ticks, or reads how much PC time has passed.
// PC time is virtual in a headless run (it passes only as the program's waits and polls spend it, so
// every run with the same keys sees the same times) and the wall clock in a window, where it stands
// still while the window is paused.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace lib {

// The BIOS's timer ticks a second: the timer's 1,193,182 Hz over the count of 65,536 it sets.
inline constexpr double kTicksPerSecond = 1'193'182.0 / 65'536;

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
