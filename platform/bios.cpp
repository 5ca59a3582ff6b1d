// BIOS video service of the modelled PC.
#include "platform/bios.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "platform/bios_data_area.h"
#include "platform/machine.h"

namespace pc {

namespace {

void set_mode(Machine& machine, Registers& regs) {
  const uint8_t mode = static_cast<uint8_t>(regs.al() & 0x7F);
  const bool keep_memory = (regs.al() & 0x80) != 0;
  Vga& vga = machine.vga();
  if (mode == 0x13 || mode == 0x03) machine.hold_for_pacing();
  if (mode == 0x13) {
    if (machine.config().vga_modes == VgaModes::kNoMode13) return;  // the mode stays as it was
    vga.sequencer().reset_for_mode13();
    vga.graphics().reset_for_mode13();
    vga.crtc().reset_for_mode13();
    if (!keep_memory) vga.clear_planes();
    load_default_palette(machine);
    machine.set_video_mode(0x13);
  } else if (mode == 0x03) {
    machine.set_video_mode(0x03);
    vga.sequencer().reset_for_mode13();
    vga.graphics().reset_for_mode13();
    vga.crtc().reset_for_text_mode();
  }
  // Other modes are not offered by this adapter model; the mode stays as it was.
}

// The table moves as one block of memory at a time, which leaves PC memory, the latches and the DAC as
// the byte-by-byte sequence does; the index wraps from 255 to 0 and the table's offset inside its segment.
void dac_block(Machine& machine, Registers& regs, bool write) {
  Dac& dac = machine.vga().dac();
  FarBuffer table{regs.es, regs.dx};
  std::array<uint8_t, 256 * 3> bytes;
  for (unsigned done = 0; done < regs.cx;) {
    const unsigned count = std::min(256u, regs.cx - done);
    const std::span<uint8_t> block(bytes.data(), count * 3);
    const auto first = static_cast<uint8_t>(regs.bx + done);
    if (write) {
      machine.memory().read_block(table, block);
      dac.set_colours(first, block);
    } else {
      dac.get_colours(first, block);
      machine.memory().write_block(table, block);
    }
    table = table.advanced(static_cast<uint16_t>(count * 3));
    done += count;
  }
}

DacColour hue_colour(double hue, double value) {
  const double h = std::fmod(hue, 1.0) * 6.0;
  const double f = h - std::floor(h);
  const double v = value * 63.0;
  const double rising = v * f, falling = v * (1.0 - f);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = v; g = rising; break;
    case 1: r = falling; g = v; break;
    case 2: g = v; b = rising; break;
    case 3: g = falling; b = v; break;
    case 4: r = rising; b = v; break;
    default: r = v; b = falling; break;
  }
  auto c = [](double x) { return static_cast<uint8_t>(std::lround(x)); };
  return {c(r), c(g), c(b)};
}

}  // namespace

// Sixteen text colours, a grey ramp, then hue wheels at falling brightness: worked out once, loaded at
// each mode set.
void load_default_palette(Machine& machine) {
  static const std::array<DacColour, 256> kDefault = [] {
    std::array<DacColour, 256> colours{};
    for (int i = 0; i < 16; ++i) {
      const uint8_t bright = (i & 8) ? 21 : 0;
      auto level = [&](int bit) { return static_cast<uint8_t>(((i & bit) ? 42 : 0) + bright); };
      DacColour c{level(4), level(2), level(1)};
      if (i == 6) c.green = 21;  // brown rather than dark yellow
      colours[i] = c;
    }
    for (int i = 0; i < 16; ++i) {
      const auto grey = static_cast<uint8_t>(i * 63 / 15);
      colours[16 + i] = {grey, grey, grey};
    }
    for (int i = 32; i < 248; ++i) {
      const int ring = (i - 32) / 24;
      colours[i] = hue_colour((i - 32) % 24 / 24.0, 1.0 - ring * 0.1);
    }
    return colours;  // 248 to 255 stay black
  }();
  Dac& dac = machine.vga().dac();
  for (int i = 0; i < 256; ++i) dac.set_colour(static_cast<uint8_t>(i), kDefault[i]);
}

void bios_video(Machine& machine, Registers& regs) {
  switch (regs.ah()) {
    case 0x00:
      set_mode(machine, regs);
      return;
    case 0x0F:
      regs.set_al(machine.video_mode());
      regs.set_ah(machine.video_mode() == 0x13 ? 40 : 80);
      regs.set_bh(0);
      return;
    case 0x10:
      break;
    default:
      return;
  }
  Dac& dac = machine.vga().dac();
  switch (regs.al()) {
    case 0x10:
      dac.set_colour(regs.bl(), {regs.dh(), regs.ch(), regs.cl()});
      break;
    case 0x15: {
      const DacColour c = dac.colour(regs.bl());
      regs.dx = static_cast<uint16_t>((c.red << 8) | (regs.dx & 0xFF));
      regs.cx = static_cast<uint16_t>((c.green << 8) | c.blue);
      break;
    }
    case 0x12:
      dac_block(machine, regs, true);
      break;
    case 0x17:
      dac_block(machine, regs, false);
      break;
    default:
      break;
  }
}

void bios_time(Machine& machine, Registers& regs) {
  Memory& memory = machine.memory();
  switch (regs.ah()) {
    case 0x00: {
      const uint32_t ticks = machine.bios_ticks_of_day();
      regs.cx = static_cast<uint16_t>(ticks >> 16);
      regs.dx = static_cast<uint16_t>(ticks & 0xFFFF);
      regs.set_al(memory.read8(bios_data::kMidnightFlag));
      memory.write8(bios_data::kMidnightFlag, 0);
      return;
    }
    case 0x01:
      machine.bios_ticks_of_day();  // the ticks until now count to the old value
      memory.write16(bios_data::kTimerTicks, regs.dx);
      memory.write16(bios_data::kTimerTicks.advanced(2), regs.cx);
      memory.write8(bios_data::kMidnightFlag, 0);
      return;
    default:
      return;
  }
}

}  // namespace pc
