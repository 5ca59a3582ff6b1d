// The system's own kinds of value, named. Each is the plain integer (or address) that the routines have
// always taken, so every signature keeps its layout; the name says which rule the value follows.
#pragma once
#include <cstdint>

#include "platform/far_buffer.h"

namespace lib {

// A pixel operand: the new pixel is (old AND high byte) XOR low byte, so 0x00cc paints colour cc,
// 0xFFcc XORs the pixel with cc and 0xFF00 leaves it as it is.
using ColourWord = uint16_t;
// A plain palette index in the low byte, stored as it is; the high byte is ignored.
using ColourByte = uint16_t;
// A display page, 0 to 3; a larger number selects page (number mod 4) and is kept as its low 8 bits.
using PageNumber = uint16_t;
// An address of caller memory: segment and offset.
using FarBuffer = pc::FarBuffer;
// The same address as one 32-bit value: segment in the high half, offset in the low half.
using FarAddress = uint32_t;
// What a DOS wrapper returns: a handle, count or position on success, the DOS error code on failure.
using DosResult = uint16_t;

}  // namespace lib
