// The BIOS data area at segment 0x40: the places in it that the modelled BIOS keeps, where a program
// of the time looked for them.
#pragma once
#include <cstdint>

#include "platform/far_buffer.h"

namespace pc::bios_data {

inline constexpr uint16_t kSegment = 0x0040;

inline constexpr FarBuffer kShiftFlags{kSegment, 0x17};      // Shift, Ctrl, Alt held; the locks and Insert on
inline constexpr FarBuffer kShiftFlags2{kSegment, 0x18};     // the left Ctrl and Alt, the lock keys held
inline constexpr FarBuffer kKeyBufferHead{kSegment, 0x1A};   // offset in the segment of the next key to read
inline constexpr FarBuffer kKeyBufferTail{kSegment, 0x1C};   // offset of the next free slot
inline constexpr uint16_t kKeyBufferStart = 0x1E;            // 16 words, one always free
inline constexpr uint16_t kKeyBufferEnd = 0x3E;
inline constexpr FarBuffer kTimerTicks{kSegment, 0x6C};      // 32 bits: timer ticks since midnight
inline constexpr FarBuffer kMidnightFlag{kSegment, 0x70};    // set when the ticks passed midnight
inline constexpr FarBuffer kKeyBufferStartWord{kSegment, 0x80};
inline constexpr FarBuffer kKeyBufferEndWord{kSegment, 0x82};
inline constexpr FarBuffer kKeyboardFlags3{kSegment, 0x96};  // the right Ctrl and Alt held; an enhanced keyboard
inline constexpr FarBuffer kKeyboardLeds{kSegment, 0x97};    // the lock lights

// Timer ticks in a day: the count goes back to 0 and the midnight flag is set.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

// Bits of the shift flags.
namespace shift {
inline constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08, kScrollLock = 0x10,
                         kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;
}  // namespace shift

}  // namespace pc::bios_data
