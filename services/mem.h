// Memory access helpers: addresses as FarBuffers, the bytes and bits of values, single bytes and words
// anywhere in PC memory, copies to and from a TextArg's bytes, and an overlap-safe copy.
#pragma once
#include <cstdint>

#include "platform/far_buffer.h"

namespace lib {

uint32_t MemVarPtr(pc::FarBuffer variable);
uint32_t MemFarPtr(uint16_t offset, uint16_t segment);
uint32_t MemStrPtr(pc::FarBuffer text);
uint16_t MemHiWord(uint32_t value);
uint16_t MemLoWord(uint32_t value);
uint16_t MemHiByte(uint16_t value);
uint16_t MemLoByte(uint16_t value);
uint16_t MemBit(uint16_t value, uint16_t n);
uint16_t MemPeekB(pc::FarBuffer address);
void MemPokeB(pc::FarBuffer address, uint16_t value);
uint16_t MemPeekW(pc::FarBuffer address);
void MemPokeW(pc::FarBuffer address, uint16_t value);
void MemFromStr(pc::FarBuffer destination, pc::FarBuffer text);
void MemToStr(pc::FarBuffer source, pc::FarBuffer text);
void MemMove(pc::FarBuffer source, pc::FarBuffer destination, uint16_t count);

// The bytes of a TextArg: its own segment with the descriptor's pointer as offset, and its length.
struct TextBytes {
  pc::FarBuffer bytes;
  uint16_t length;
};
TextBytes text_bytes(pc::FarBuffer text);

}  // namespace lib
