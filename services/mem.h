// Memory access helpers: addresses as FarBuffers, the bytes and bits of values, single bytes and words
// anywhere in PC memory, copies to and from a TextArg's bytes, and an overlap-safe copy.
// Offsets wrap inside their segment, addresses inside the 1 MiB; none of these waits or touches a register.
#pragma once
#include <cstdint>

#include "runtime/kinds.h"

namespace lib {

// Returns the address of `variable` as one 32-bit value.
FarAddress MemVarPtr(FarBuffer variable);
// Returns the 32-bit address of `offset` in `segment` (offset first).
FarAddress MemFarPtr(uint16_t offset, uint16_t segment);
// Returns the 32-bit address of the bytes of TextArg `text`.
FarAddress MemStrPtr(FarBuffer text);
// Returns the high 16 bits of `value` (a FarAddress's segment).
uint16_t MemHiWord(uint32_t value);
// Returns the low 16 bits of `value` (a FarAddress's offset).
uint16_t MemLoWord(uint32_t value);
// Returns the high byte of `value`.
uint16_t MemHiByte(uint16_t value);
// Returns the low byte of `value`.
uint16_t MemLoByte(uint16_t value);
// Returns bit `n` (0 to 15) of `value`, 0 or 1.
uint16_t MemBit(uint16_t value, uint16_t n);
// Returns the byte at `address`.
uint16_t MemPeekB(FarBuffer address);
// Stores the low byte of `value` at `address`.
void MemPokeB(FarBuffer address, uint16_t value);
// Returns the little-endian word at `address`.
uint16_t MemPeekW(FarBuffer address);
// Stores `value` at `address`, low byte first.
void MemPokeW(FarBuffer address, uint16_t value);
// Copies the bytes of TextArg `text` (its length of them) to `destination`.
void MemFromStr(FarBuffer destination, FarBuffer text);
// Copies as many bytes as TextArg `text` is long from `source` into its bytes.
void MemToStr(FarBuffer source, FarBuffer text);
// Copies `count` bytes from `source` to `destination`, correct when the two overlap (source first).
void MemMove(FarBuffer source, FarBuffer destination, uint16_t count);

// Ours: the bytes of a TextArg: its own segment with the descriptor's pointer as offset, and its length.
struct TextBytes {
  FarBuffer bytes;
  uint16_t length;
};
// Where the bytes of TextArg `text` lie, and how many there are; reads the descriptor only.
TextBytes text_bytes(FarBuffer text);

}  // namespace lib
