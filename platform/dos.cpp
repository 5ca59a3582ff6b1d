// DOS service dispatch.
#include "platform/dos.h"

#include "platform/machine.h"

namespace pc {

namespace {
constexpr uint16_t kInvalidFunction = 1;
}

Dos::Dos(Machine& machine, std::filesystem::path drive_c)
    : machine_(machine), drive_c_(drive_c.empty() ? std::filesystem::current_path() : std::move(drive_c)) {}

void Dos::console_output(uint8_t character) {
  if (character == 0x07) {
    machine_.beep();
  } else if (machine_.host()) {
    machine_.host()->console_output(character);
  }
}

void Dos::call(Registers& regs) {
  regs.carry = false;
  switch (regs.ah()) {
    case 0x02:  // character output
      console_output(regs.dl());
      return;
    case 0x06:  // direct console I/O: DL 0xFF asks for input, anything else is written
      if (regs.dl() == 0xFF) {
        regs.zero = true;  // no character waiting; keys are read through the BIOS
        regs.set_al(0);
      } else {
        console_output(regs.dl());
      }
      return;
    default:
      regs.carry = true;
      regs.ax = kInvalidFunction;
      return;
  }
}

}  // namespace pc
