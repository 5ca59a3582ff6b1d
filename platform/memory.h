// Real-mode memory: 1 MiB of bytes, with the VGA window at 0xA0000-0xAFFFF routed through the adapter.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "platform/far_buffer.h"

namespace pc {

class Vga;

// The segment of the VGA window, where a program addresses video memory.
inline constexpr uint16_t kVideoSegment = 0xA000;

class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;
  static constexpr uint32_t kVgaWindowStart = uint32_t{kVideoSegment} << 4;
  static constexpr uint32_t kVgaWindowEnd = 0xB0000;

  explicit Memory(Vga& vga);

  uint8_t read8(FarBuffer address);
  void write8(FarBuffer address, uint8_t value);
  // Little endian; the second byte is at offset + 1, which wraps inside the segment.
  uint16_t read16(FarBuffer address);
  void write16(FarBuffer address, uint16_t value);
  uint32_t read32(FarBuffer address);
  // Consecutive bytes from the address on, the offset wrapping inside its segment as a string move's does.
  void read_block(FarBuffer address, std::span<uint8_t> out);
  void write_block(FarBuffer address, std::span<const uint8_t> bytes);
  void fill(FarBuffer address, uint32_t count, uint8_t value);
  // A string move: count times a read at from + i then a write at to + i, each offset wrapping in its
  // segment. Inside the video window this is the latch copy of write mode 1, done in one pass.
  void move_block(FarBuffer from, FarBuffer to, uint32_t count);
  // The count bytes from the address on, where they lie in plain memory in one piece without a segment
  // wrap (reading them so has no effect elsewhere); nullptr otherwise.
  const uint8_t* plain_bytes(FarBuffer address, uint32_t count) const {
    return plain_run(address, count) ? bytes_.get() + address.linear() : nullptr;
  }

 private:
  static uint32_t wrap(uint32_t linear) { return linear & (kSize - 1); }
  uint8_t read_linear(uint32_t linear);
  void write_linear(uint32_t linear, uint8_t value);
  // True when count bytes from the address lie in plain memory, in one piece, without a segment wrap.
  bool plain_run(FarBuffer address, uint32_t count) const;

  Vga& vga_;
  // Zeroed by the host's own pages, which it hands out as a program first touches them: a program
  // that uses a few blocks of its megabyte costs only those pages.
  struct Release {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t, Release> bytes_;
};

}  // namespace pc
