// VGA DAC: 256 colour registers of three 6-bit components, reached through ports 0x3C7 (read index),
// 0x3C8 (write index) and 0x3C9 (data: red, green, blue in turn, the index moving on after blue).
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/dac_colour.h"

namespace pc {

class Dac {
 public:
  void set_write_index(uint8_t index) {
    write_index_ = index;
    write_component_ = 0;
  }
  void set_read_index(uint8_t index) {
    read_index_ = index;
    read_component_ = 0;
  }
  void write_data(uint8_t value);
  uint8_t read_data();

  const std::array<DacColour, 256>& colours() const { return colours_; }
  DacColour colour(uint8_t index) const { return colours_[index]; }
  void set_colour(uint8_t index, DacColour colour);
  // Consecutive colours from first on as red, green, blue bytes, the index wrapping from 255 to 0.
  void set_colours(uint8_t first, std::span<const uint8_t> components);
  void get_colours(uint8_t first, std::span<uint8_t> components) const;

 private:
  std::array<DacColour, 256> colours_{};
  uint8_t write_index_ = 0, write_component_ = 0;
  uint8_t read_index_ = 0, read_component_ = 0;
};

// A 6-bit DAC component as an 8-bit screen level: 63 becomes 255 and 0 stays 0.
constexpr uint8_t dac_to_8bit(uint8_t component) {
  const uint8_t c = static_cast<uint8_t>(component & 0x3F);
  return static_cast<uint8_t>((c << 2) | (c >> 4));
}

}  // namespace pc
