// VGA Graphics Controller (index port 0x3CE, data port 0x3CF): which plane CPU reads come from, and how
// CPU writes combine with the latches.
#pragma once
#include <cstdint>

namespace pc {

enum class WriteMode : uint8_t { kCpuByte = 0, kLatches = 1, kUnmodelled2 = 2, kUnmodelled3 = 3 };

class GraphicsController {
 public:
  // Index 0x04, Read Map Select: bits 0-1 name the plane that CPU reads return.
  static constexpr uint8_t kReadMapSelect = 0x04;
  // Index 0x05, Graphics Mode: bits 0-1 write mode, bit 3 read mode, bit 4 odd/even, bit 6 256-colour shift.
  static constexpr uint8_t kGraphicsMode = 0x05;

  void select(uint8_t index) { index_ = index; }
  uint8_t selected() const { return index_; }
  void write(uint8_t value);
  uint8_t read() const;

  uint8_t read_map_select() const { return read_map_select_; }
  uint8_t read_plane() const { return static_cast<uint8_t>(read_map_select_ & 0x03); }
  uint8_t graphics_mode() const { return graphics_mode_; }
  // Write modes 2 and 3 and read mode 1 are never used by this system; they behave as modes 0.
  WriteMode write_mode() const { return write_mode_; }

  void reset_for_mode13();

 private:
  uint8_t index_ = 0;
  uint8_t read_map_select_ = 0;
  uint8_t graphics_mode_ = 0x40;
  WriteMode write_mode_ = WriteMode::kCpuByte;
};

}  // namespace pc
