// A real-mode address: a 16-bit segment and a 16-bit offset naming linear segment * 16 + offset.
#pragma once
#include <cstdint>

namespace pc {

struct FarBuffer {
  uint16_t segment = 0;
  uint16_t offset = 0;

  // Linear address before the 1 MiB wrap (0xFFFF:0xFFFF gives 0x10FFEF; Memory wraps it).
  constexpr uint32_t linear() const { return (uint32_t{segment} << 4) + offset; }
  // The 32-bit form callers pass around: segment in the high half, offset in the low half.
  constexpr uint32_t to_u32() const { return (uint32_t{segment} << 16) | offset; }
  static constexpr FarBuffer from_u32(uint32_t value) {
    return {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value & 0xFFFF)};
  }
  // n bytes further on; like 16-bit code, the offset wraps inside its segment.
  constexpr FarBuffer advanced(uint16_t n) const {
    return {segment, static_cast<uint16_t>(offset + n)};
  }
  friend constexpr bool operator==(FarBuffer, FarBuffer) = default;
};

}  // namespace pc
