// DAC port protocol.
#include "platform/vga_dac.h"

#include <algorithm>

namespace pc {

namespace {
uint8_t& component(DacColour& colour, uint8_t which) {
  return which == 0 ? colour.red : which == 1 ? colour.green : colour.blue;
}
}  // namespace

void Dac::write_data(uint8_t value) {
  component(colours_[write_index_], write_component_) = static_cast<uint8_t>(value & 0x3F);
  if (++write_component_ == 3) {
    write_component_ = 0;
    ++write_index_;  // wraps from 255 to 0, as the hardware index does
  }
}

uint8_t Dac::read_data() {
  const uint8_t value = component(colours_[read_index_], read_component_);
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;
  }
  return value;
}

void Dac::set_colour(uint8_t index, DacColour colour) {
  colours_[index] = {static_cast<uint8_t>(colour.red & 0x3F), static_cast<uint8_t>(colour.green & 0x3F),
                     static_cast<uint8_t>(colour.blue & 0x3F)};
}

// The table is 256 colours of three bytes each, one after the other: a run that does not wrap past
// colour 255 is one plain loop over bytes, which the compiler does sixteen or more at a time.
void Dac::set_colours(uint8_t first, std::span<const uint8_t> components) {
  static_assert(sizeof(DacColour) == 3);
  const size_t colours = components.size() / 3;
  const size_t before_wrap = std::min<size_t>(colours, 256u - first);
  uint8_t* const table = &colours_[first].red;
  for (size_t i = 0; i < before_wrap * 3; ++i) table[i] = static_cast<uint8_t>(components[i] & 0x3F);
  for (size_t i = before_wrap; i < colours; ++i) {
    colours_[static_cast<uint8_t>(first + i)] = {static_cast<uint8_t>(components[3 * i] & 0x3F),
                                 static_cast<uint8_t>(components[3 * i + 1] & 0x3F),
                                 static_cast<uint8_t>(components[3 * i + 2] & 0x3F)};
  }
}

void Dac::get_colours(uint8_t first, std::span<uint8_t> components) const {
  for (size_t i = 0; i + 2 < components.size(); i += 3, ++first) {
    components[i] = colours_[first].red;
    components[i + 1] = colours_[first].green;
    components[i + 2] = colours_[first].blue;
  }
}

}  // namespace pc
