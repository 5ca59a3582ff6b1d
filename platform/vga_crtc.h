// VGA CRT Controller (index port 0x3D4, data port 0x3D5): where scan-out starts and how it addresses memory.
#pragma once
#include <cstdint>

namespace pc {

class Crtc {
 public:
  static constexpr uint8_t kStartAddressHigh = 0x0C;
  static constexpr uint8_t kStartAddressLow = 0x0D;
  // Index 0x14, Underline Location: bit 6 doubleword addressing (scan-out address counter times 4).
  static constexpr uint8_t kUnderlineLocation = 0x14;
  // Index 0x17, Mode Control: bit 6 byte mode (1) or word mode (0); bit 5 word-mode wrap bit; bit 7 sync.
  static constexpr uint8_t kModeControl = 0x17;

  void select(uint8_t index) { index_ = index; }
  uint8_t selected() const { return index_; }
  void write(uint8_t value);
  uint8_t read() const;

  uint16_t start_address() const { return static_cast<uint16_t>((start_high_ << 8) | start_low_); }
  uint8_t start_address_high() const { return start_high_; }
  uint8_t underline_location() const { return underline_location_; }
  uint8_t mode_control() const { return mode_control_; }
  // Plane byte address that the scan-out counter value names, after doubleword, word or byte addressing.
  // True when every counter value is its own address (byte mode, no doubleword addressing).
  bool byte_addressing() const { return (underline_location_ & 0x40) == 0 && (mode_control_ & 0x40) != 0; }
  uint16_t memory_address(uint16_t counter) const {
    if (underline_location_ & 0x40) return static_cast<uint16_t>(counter << 2);
    if (mode_control_ & 0x40) return counter;
    const uint16_t wrap_bit = (mode_control_ & 0x20) ? (counter >> 15) & 1 : (counter >> 13) & 1;
    return static_cast<uint16_t>((counter << 1) | wrap_bit);
  }

  void reset_for_mode13();
  void reset_for_text_mode();

 private:
  uint8_t index_ = 0;
  uint8_t start_high_ = 0;
  uint8_t start_low_ = 0;
  uint8_t underline_location_ = 0x40;
  uint8_t mode_control_ = 0xA3;
};

}  // namespace pc
