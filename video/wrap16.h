// Signed 16-bit arithmetic that wraps as the kernel's 16-bit registers do: every coordinate, size and
// offset sum stays in range by wrapping, never by overflowing.
#pragma once
#include <cstdint>

namespace lib {

constexpr int16_t add16(int16_t a, int16_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)));
}
constexpr int16_t sub16(int16_t a, int16_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(a) - static_cast<uint16_t>(b)));
}
constexpr int16_t mul16(int16_t a, int16_t b) {
  // Widened first: two uint16_t operands promote to int, whose product could overflow.
  return static_cast<int16_t>(static_cast<uint16_t>(uint32_t{static_cast<uint16_t>(a)} * static_cast<uint16_t>(b)));
}

}  // namespace lib
