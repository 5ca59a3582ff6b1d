// BIOS video service (interrupt 0x10): mode set and query, DAC blocks; the BIOS time of day (0x1A).
#pragma once
#include "platform/registers.h"

namespace pc {

class Machine;

// AH=0x00 set mode (0x13 or 0x03; bit 7 of AL keeps memory), AH=0x0F get mode,
// AX=0x1010/0x1015 one DAC register, AX=0x1012/0x1017 a block of DAC registers at ES:DX.
void bios_video(Machine& machine, Registers& regs);

// BIOS time of day (interrupt 0x1A): AH=0x00 reads the tick count into CX:DX and the midnight flag into
// AL (clearing it), AH=0x01 sets the count from CX:DX.
void bios_time(Machine& machine, Registers& regs);

// The colours that setting mode 0x13 loads into the DAC.
void load_default_palette(Machine& machine);

}  // namespace pc
