// DAC port protocol.
#include "platform/vga_dac.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

namespace {
// Each byte's six low bits, sixteen bytes at a time where the host has SSE2: the compiler's own vector
// loop sits behind a check of the two runs' overlap that sends the demo's palette, set every frame, to
// its byte loop.
void store_six_bits(uint8_t* to, const uint8_t* from, size_t count) {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i six_bits = _mm_set1_epi8(0x3F);
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_and_si128(bytes, six_bits));
  }
#endif
  for (; i < count; ++i) to[i] = static_cast<uint8_t>(from[i] & 0x3F);
}
}  // namespace

// The table is 256 colours of three bytes each, one after the other: a run that does not wrap past
// colour 255 is one run of bytes.
void Dac::set_colours(uint8_t first, std::span<const uint8_t> components) {
  static_assert(sizeof(DacColour) == 3);
  const size_t colours = components.size() / 3;
  const size_t before_wrap = std::min<size_t>(colours, 256u - first);
  uint8_t* const table = &colours_[first].red;
  store_six_bits(table, components.data(), before_wrap * 3);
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
