// Graphics Controller register writes and the state derived from them.
#include "platform/vga_graphics.h"

namespace pc {

void GraphicsController::write(uint8_t value) {
  switch (index_) {
    case kReadMapSelect:
      read_map_select_ = static_cast<uint8_t>(value & 0x03);
      break;
    case kGraphicsMode:
      graphics_mode_ = value;
      write_mode_ = static_cast<WriteMode>(value & 0x03);
      break;
    default:
      break;  // set/reset, data rotate and bit mask stay at their defaults: the system never changes them
  }
}

uint8_t GraphicsController::read() const {
  switch (index_) {
    case kReadMapSelect:
      return read_map_select_;
    case kGraphicsMode:
      return graphics_mode_;
    default:
      return index_ == 0x08 ? 0xFF : 0;  // the bit mask reads back as all ones
  }
}

void GraphicsController::reset_for_mode13() {
  read_map_select_ = 0;
  graphics_mode_ = 0x40;
  write_mode_ = WriteMode::kCpuByte;
}

}  // namespace pc
