// The library's way into DOS: one int 21h call of the current program, its registers in and out.
#pragma once
#include <cstdint>

#include "platform/far_buffer.h"
#include "platform/registers.h"
#include "runtime/program.h"

namespace lib {

inline pc::Registers dos_call(pc::Registers regs) {
  machine().int21(regs);
  return regs;
}

// The registers of a DOS read (3Fh) or write (40h) of count bytes between a handle and the buffer at DS:DX.
inline pc::Registers transfer_registers(uint8_t service, uint16_t handle, pc::FarBuffer buffer, uint16_t count) {
  pc::Registers regs;
  regs.set_ah(service);
  regs.bx = handle;
  regs.cx = count;
  regs.ds = buffer.segment;
  regs.dx = buffer.offset;
  return regs;
}

}  // namespace lib
