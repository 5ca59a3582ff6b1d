// Indexed VGA register access as the library's routines make it: the index to one port, the value to the next.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace lib {

inline void write_indexed(pc::Machine& machine, uint16_t index_port, uint8_t index, uint8_t value) {
  machine.out8(index_port, index);
  machine.out8(static_cast<uint16_t>(index_port + 1), value);
}

inline uint8_t read_indexed(pc::Machine& machine, uint16_t index_port, uint8_t index) {
  machine.out8(index_port, index);
  return machine.in8(static_cast<uint16_t>(index_port + 1));
}

inline void set_map_mask(pc::Machine& machine, uint8_t mask) {
  write_indexed(machine, pc::ports::kSequencerIndex, pc::Sequencer::kMapMask, mask);
}

inline void set_read_map(pc::Machine& machine, uint8_t plane) {
  write_indexed(machine, pc::ports::kGraphicsIndex, pc::GraphicsController::kReadMapSelect, plane);
}

}  // namespace lib
