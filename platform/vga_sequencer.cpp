// Sequencer register writes and the state derived from them.
#include "platform/vga_sequencer.h"

namespace pc {

void Sequencer::write(uint8_t value) {
  switch (index_) {
    case kMapMask:
      map_mask_ = value;
      break;
    case kMemoryMode:
      memory_mode_ = value;
      chain4_ = (value & 0x08) != 0;
      break;
    default:
      break;  // reset, clocking and character map registers are not modelled
  }
}

uint8_t Sequencer::read() const {
  switch (index_) {
    case kMapMask:
      return map_mask_;
    case kMemoryMode:
      return memory_mode_;
    default:
      return 0;
  }
}

void Sequencer::reset_for_mode13() {
  map_mask_ = 0x0F;
  memory_mode_ = 0x0E;
  chain4_ = true;
}

}  // namespace pc
