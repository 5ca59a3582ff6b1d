// The library's way into DOS: one int 21h call of the current program, its registers in and out.
#pragma once
#include "runtime/program.h"
#include "platform/registers.h"

namespace lib {

inline pc::Registers dos_call(pc::Registers regs) {
  machine().int21(regs);
  return regs;
}

}  // namespace lib
