// Byte, word and block access to real-mode memory.
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/byte_moves.h"
#include "platform/vga.h"

namespace pc {

// Gives byte, word and block access to one mebibyte of storage, sending whatever falls in the
// video window to the adapter instead. Bytes and words end in read_linear and write_linear, which
// choose byte by byte. The block calls first try a fast path for a run wholly in plain memory or
// wholly in the window, and go byte by byte when neither fits. The array's own bytes behind the
// window are neither read nor written.
Memory::Memory(Vga& vga) : vga_(vga), bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
  if (!bytes_) throw std::bad_alloc();
}

uint8_t Memory::read_linear(uint32_t linear) {
  // Wrapping comes before the window test and the index, so a linear address past the top, say
  // 0x100010, reaches byte 0x10 and stays inside the array.
  const uint32_t a = wrap(linear);
  if (a >= kVgaWindowStart && a < kVgaWindowEnd) return vga_.cpu_read(static_cast<uint16_t>(a - kVgaWindowStart));
  return bytes_.get()[a];
}

void Memory::write_linear(uint32_t linear, uint8_t value) {
  const uint32_t a = wrap(linear);
  if (a >= kVgaWindowStart && a < kVgaWindowEnd) {
    vga_.cpu_write(static_cast<uint16_t>(a - kVgaWindowStart), value);
    return;
  }
  bytes_.get()[a] = value;
}

uint8_t Memory::read8(FarBuffer address) { return read_linear(address.linear()); }
void Memory::write8(FarBuffer address, uint8_t value) { write_linear(address.linear(), value); }

uint16_t Memory::read16(FarBuffer address) {
  // The low byte has a statement of its own to fix the order: a read in the video window loads the
  // adapter's latches, and C++ does not order the two operands of |.
  const uint8_t low = read8(address);
  return static_cast<uint16_t>(low | (read8(address.advanced(1)) << 8));
}

void Memory::write16(FarBuffer address, uint16_t value) {
  write8(address, static_cast<uint8_t>(value & 0xFF));
  write8(address.advanced(1), static_cast<uint8_t>(value >> 8));
}

uint32_t Memory::read32(FarBuffer address) {
  const uint16_t low = read16(address);
  return low | (uint32_t{read16(address.advanced(2))} << 16);
}

bool Memory::plain_run(FarBuffer address, uint32_t count) const {
  // A run may end exactly on the segment's last byte: offset 0xFFF0 passes with 16 bytes and fails
  // with 17.
  if (address.offset + count > 0x10000) return false;
  const uint32_t start = address.linear();
  const uint32_t end = start + count;
  if (end > kSize) return false;
  return end <= kVgaWindowStart || start >= kVgaWindowEnd;
}

static bool in_vga_window_run(FarBuffer address, uint32_t count) {
  const uint32_t start = address.linear();
  return address.offset + count <= 0x10000 && start >= Memory::kVgaWindowStart &&
         start + count <= Memory::kVgaWindowEnd;
}

// An empty block may come with no storage at all (a transfer of 0 bytes), so it touches nothing.
void Memory::read_block(FarBuffer address, std::span<uint8_t> out) {
  if (out.empty()) return;
  if (plain_run(address, static_cast<uint32_t>(out.size()))) {
    copy_bytes(out.data(), bytes_.get() + address.linear(), out.size());
  } else if (in_vga_window_run(address, static_cast<uint32_t>(out.size()))) {
    vga_.cpu_read_block(static_cast<uint16_t>(address.linear() - kVgaWindowStart), out);
  } else {
    // Left for runs that wrap in their segment, pass the top of memory or straddle a window edge:
    // 32 bytes from linear 0x9FFF0 take 16 from memory and 16 from the adapter.
    for (size_t i = 0; i < out.size(); ++i) out[i] = read8(address.advanced(static_cast<uint16_t>(i)));
  }
}

void Memory::write_block(FarBuffer address, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (plain_run(address, static_cast<uint32_t>(bytes.size()))) {
    copy_bytes(bytes_.get() + address.linear(), bytes.data(), bytes.size());
  } else if (in_vga_window_run(address, static_cast<uint32_t>(bytes.size()))) {
    vga_.cpu_write_block(static_cast<uint16_t>(address.linear() - kVgaWindowStart), bytes);
  } else {
    for (size_t i = 0; i < bytes.size(); ++i) write8(address.advanced(static_cast<uint16_t>(i)), bytes[i]);
  }
}

void Memory::fill(FarBuffer address, uint32_t count, uint8_t value) {
  if (plain_run(address, count)) {
    std::memset(bytes_.get() + address.linear(), value, count);
  } else if (in_vga_window_run(address, count)) {
    vga_.cpu_fill(static_cast<uint16_t>(address.linear() - kVgaWindowStart), count, value);
  } else {
    for (uint32_t i = 0; i < count; ++i) write8(address.advanced(static_cast<uint16_t>(i)), value);
  }
}

// Only a move between two runs of the window in one piece goes to the adapter in one pass: that is the
// page copy through the latches. Any other move keeps the byte order.
void Memory::move_block(FarBuffer from, FarBuffer to, uint32_t count) {
  if (in_vga_window_run(from, count) && in_vga_window_run(to, count)) {
    vga_.cpu_copy(static_cast<uint16_t>(from.linear() - kVgaWindowStart),
                  static_cast<uint16_t>(to.linear() - kVgaWindowStart), count);
    return;
  }
  // Overlap shows here: with the target one byte above the source, each read sees the byte just
  // written, so the first byte spreads through the run. A memmove would lose that.
  for (uint32_t i = 0; i < count; ++i) {
    const auto step = static_cast<uint16_t>(i);
    write8(to.advanced(step), read8(from.advanced(step)));
  }
}

}  // namespace pc
