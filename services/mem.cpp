// Memory access helpers over the PC's real-mode memory.
#include "services/mem.h"

#include "runtime/program.h"

namespace lib {

namespace {
// Looked up on each call, so it follows the current program, and throws when none is running.
pc::Memory& memory() { return program().machine.memory(); }
}

// The descriptor is a length word followed by an offset word. At 2000:0010, the bytes 05 00 40 00
// mean five bytes at 2000:0040.
TextBytes text_bytes(pc::FarBuffer text) {
  const uint16_t length = memory().read16(text);
  return {{text.segment, memory().read16(text.advanced(2))}, length};
}

uint32_t MemVarPtr(pc::FarBuffer variable) { return variable.to_u32(); }
uint32_t MemFarPtr(uint16_t offset, uint16_t segment) { return pc::FarBuffer{segment, offset}.to_u32(); }
uint32_t MemStrPtr(pc::FarBuffer text) { return text_bytes(text).bytes.to_u32(); }
uint16_t MemHiWord(uint32_t value) { return static_cast<uint16_t>(value >> 16); }
uint16_t MemLoWord(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
uint16_t MemHiByte(uint16_t value) { return static_cast<uint16_t>(value >> 8); }
uint16_t MemLoByte(uint16_t value) { return static_cast<uint16_t>(value & 0xFF); }
// The bit number is taken modulo 16, so n = 16 reads bit 0.
uint16_t MemBit(uint16_t value, uint16_t n) {
  return static_cast<uint16_t>((value & (1u << (n & 15))) >> (n & 15));
}

uint16_t MemPeekB(pc::FarBuffer address) { return memory().read8(address); }
void MemPokeB(pc::FarBuffer address, uint16_t value) { memory().write8(address, static_cast<uint8_t>(value & 0xFF)); }
uint16_t MemPeekW(pc::FarBuffer address) { return memory().read16(address); }
void MemPokeW(pc::FarBuffer address, uint16_t value) { memory().write16(address, value); }

// The length is read once, before the first store, so the count holds even if the copy overwrites
// the descriptor. No zero byte is added.
void MemFromStr(pc::FarBuffer destination, pc::FarBuffer text) {
  const TextBytes t = text_bytes(text);
  for (uint16_t i = 0; i < t.length; ++i) memory().write8(destination.advanced(i), memory().read8(t.bytes.advanced(i)));
}

// Fills the text's existing bytes; its length stays the same, so source must supply that many.
void MemToStr(pc::FarBuffer source, pc::FarBuffer text) {
  const TextBytes t = text_bytes(text);
  for (uint16_t i = 0; i < t.length; ++i) memory().write8(t.bytes.advanced(i), memory().read8(source.advanced(i)));
}

// The direction is chosen by comparing paragraph, then remainder, so that an overlapping copy reads every
// byte before it is overwritten; two names of the same linear address copy nothing.
void MemMove(pc::FarBuffer source, pc::FarBuffer destination, uint16_t count) {
  // Different segment and offset pairs can name one byte, so both addresses are reduced to a
  // linear key first. 1000:0025 gives paragraph 0x1002 and remainder 5, key 0x10025, the same as
  // 1002:0005.
  const uint32_t source_paragraph = source.segment + source.offset / 16u;
  const uint32_t destination_paragraph = destination.segment + destination.offset / 16u;
  const uint32_t source_key = (source_paragraph << 4) | (source.offset % 16u);
  const uint32_t destination_key = (destination_paragraph << 4) | (destination.offset % 16u);
  // Moving down, the lowest byte goes first: from key 0x102 to 0x100, each store lands on a byte
  // that has already been read.
  if (source_key > destination_key) {
    for (uint32_t i = 0; i < count; ++i) {
      const auto at = static_cast<uint16_t>(i);
      memory().write8(destination.advanced(at), memory().read8(source.advanced(at)));
    }
  } else if (source_key < destination_key) {
    // Moving up, the last byte goes first. The test comes before the decrement, so a count of 3
    // visits 2, 1, 0 and a count of 0 copies nothing.
    for (uint32_t i = count; i-- > 0;) {
      const auto at = static_cast<uint16_t>(i);
      memory().write8(destination.advanced(at), memory().read8(source.advanced(at)));
    }
  }
}

}  // namespace lib
