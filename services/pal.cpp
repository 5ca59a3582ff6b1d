// Palette buffers and the DAC, through the BIOS block services.
#include "services/pal.h"

#include <algorithm>

#include "runtime/program.h"

namespace lib {

namespace {

// AX = 0x1012 sets, 0x1017 reads, CX registers from BX on, with the table at ES:DX.
void dac_block(uint16_t service, pc::FarBuffer table) {
  pc::Registers regs;
  regs.ax = service;
  regs.bx = 0;
  regs.cx = 256;
  regs.es = table.segment;
  regs.dx = table.offset;
  program().machine.int10(regs);
}

// The sum is taken modulo 256 and read as signed, so a component above 127 that delta pushes past
// 255 comes out as a small number again, as the byte arithmetic of the routine gives it.
uint8_t shifted(uint8_t component, int16_t delta) {
  const auto sum = static_cast<int8_t>(static_cast<uint8_t>(component + delta));
  return static_cast<uint8_t>(std::clamp<int>(sum, 0, 63));
}

}  // namespace

pc::FarBuffer palette_buffer(uint16_t n) { return program().pal.buffers[n & 1]; }

void PalSetBuffers(pc::FarBuffer buffer0, pc::FarBuffer buffer1) { program().pal.buffers = {buffer0, buffer1}; }

void PalApply(uint16_t n) { dac_block(0x1012, palette_buffer(n)); }

void PalCapture(uint16_t n) { dac_block(0x1017, palette_buffer(n)); }

// Byte by byte in order, so that buffers that overlap (both start in page 3 until PalSetBuffers) come
// out as the routine's own loop leaves them.
void PalShift(int16_t delta) {
  const auto limited = static_cast<int16_t>(std::clamp<int16_t>(delta, -63, 63));
  pc::Memory& memory = program().machine.memory();
  const pc::FarBuffer from = palette_buffer(0), to = palette_buffer(1);
  for (uint16_t i = 0; i < kPaletteBytes; ++i) memory.write8(to.advanced(i), shifted(memory.read8(from.advanced(i)), limited));
}

}  // namespace lib
