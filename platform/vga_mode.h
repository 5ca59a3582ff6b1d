// The screen of the one graphics mode the system uses, mode 13h (which the display kernel unchains): its
// size in pixels and the bytes of a line in each plane. Every size of the screen is read from here.
#pragma once
#include <cstdint>

namespace pc {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

// Bytes from one scan line to the next in each plane, four pixels to a byte address: the CRTC Offset value
// that the BIOS sets for mode 13h, which no program here changes and the model does not let change.
inline constexpr uint16_t kLineBytes = kScreenWidth / 4;

}  // namespace pc
