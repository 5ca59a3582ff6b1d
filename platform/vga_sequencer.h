// VGA Sequencer (index port 0x3C4, data port 0x3C5): the registers that choose which planes CPU writes reach.
#pragma once
#include <cstdint>

namespace pc {

class Sequencer {
 public:
  // Index 0x02, Map Mask: bits 0-3 enable CPU writes to planes 0-3; bits 4-7 are ignored.
  static constexpr uint8_t kMapMask = 0x02;
  // Index 0x04, Memory Mode: bit 1 extended memory, bit 2 odd/even disable, bit 3 chain-4
  // (the low two address bits pick the plane).
  static constexpr uint8_t kMemoryMode = 0x04;

  void select(uint8_t index) { index_ = index; }
  uint8_t selected() const { return index_; }
  void write(uint8_t value);
  uint8_t read() const;

  uint8_t map_mask() const { return map_mask_; }
  uint8_t memory_mode() const { return memory_mode_; }
  bool chain4() const { return chain4_; }
  // The planes a CPU write reaches, from the low four bits of the Map Mask.
  uint8_t write_planes() const { return static_cast<uint8_t>(map_mask_ & 0x0F); }

  void reset_for_mode13();

 private:
  uint8_t index_ = 0;
  uint8_t map_mask_ = 0x0F;
  uint8_t memory_mode_ = 0x0E;
  bool chain4_ = true;
};

}  // namespace pc
