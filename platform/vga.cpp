// CPU access to video memory and port dispatch of the VGA model.
#include "platform/vga.h"

#include <cstring>

namespace pc {

Vga::Vga() = default;

Vga::Target Vga::write_target(uint16_t offset) const {
  if (sequencer_.chain4()) {
    // Chain-4: the low two address bits pick the plane, and the plane byte keeps the address with them cleared.
    const uint8_t plane_bit = static_cast<uint8_t>(1u << (offset & 3));
    return {static_cast<uint16_t>(offset & 0xFFFC), static_cast<uint8_t>(sequencer_.write_planes() & plane_bit)};
  }
  return {offset, sequencer_.write_planes()};
}

Vga::Target Vga::read_target(uint16_t offset) const {
  if (sequencer_.chain4()) return {static_cast<uint16_t>(offset & 0xFFFC), static_cast<uint8_t>(offset & 3)};
  return {offset, graphics_.read_plane()};
}

void Vga::load_latches(uint16_t address) {
  for (unsigned p = 0; p < 4; ++p) latches_[p] = planes_[p][address];
}

uint8_t Vga::cpu_read(uint16_t offset) {
  const Target t = read_target(offset);
  load_latches(t.address);
  return planes_[t.planes][t.address];
}

void Vga::cpu_write(uint16_t offset, uint8_t value) {
  const Target t = write_target(offset);
  const bool from_latches = graphics_.write_mode() == WriteMode::kLatches;
  for (unsigned p = 0; p < 4; ++p) {
    if (t.planes & (1u << p)) planes_[p][t.address] = from_latches ? latches_[p] : value;
  }
}

bool Vga::bulk_run(uint16_t offset, uint32_t count) const {
  return !sequencer_.chain4() && offset + count <= kPlaneSize;
}

bool Vga::bulk_write_run(uint16_t offset, uint32_t count) const {
  return bulk_run(offset, count) && graphics_.write_mode() != WriteMode::kLatches;
}

void Vga::cpu_read_block(uint16_t offset, std::span<uint8_t> out) {
  if (out.empty()) return;
  if (!bulk_run(offset, static_cast<uint32_t>(out.size()))) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = cpu_read(static_cast<uint16_t>(offset + i));
    return;
  }
  std::memcpy(out.data(), planes_[graphics_.read_plane()].data() + offset, out.size());
  load_latches(static_cast<uint16_t>(offset + out.size() - 1));
}

void Vga::cpu_write_block(uint16_t offset, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (!bulk_write_run(offset, static_cast<uint32_t>(bytes.size()))) {
    for (size_t i = 0; i < bytes.size(); ++i) cpu_write(static_cast<uint16_t>(offset + i), bytes[i]);
    return;
  }
  for (unsigned p = 0; p < 4; ++p) {
    if (sequencer_.write_planes() & (1u << p)) std::memcpy(planes_[p].data() + offset, bytes.data(), bytes.size());
  }
}

void Vga::cpu_fill(uint16_t offset, uint32_t count, uint8_t value) {
  if (count == 0) return;
  if (!bulk_write_run(offset, count)) {
    for (uint32_t i = 0; i < count; ++i) cpu_write(static_cast<uint16_t>(offset + i), value);
    return;
  }
  for (unsigned p = 0; p < 4; ++p) {
    if (sequencer_.write_planes() & (1u << p)) std::memset(planes_[p].data() + offset, value, count);
  }
}

void Vga::cpu_copy(uint16_t source, uint16_t destination, uint32_t count) {
  if (count == 0) return;
  // A forward byte copy onto a later, overlapping range replicates bytes; memmove would not.
  const bool forward_overlap = destination > source && destination < source + count;
  if (!bulk_run(source, count) || !bulk_run(destination, count) || forward_overlap) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t byte = cpu_read(static_cast<uint16_t>(source + i));
      cpu_write(static_cast<uint16_t>(destination + i), byte);
    }
    return;
  }
  const uint8_t planes = sequencer_.write_planes();
  if (graphics_.write_mode() == WriteMode::kLatches) {
    for (unsigned p = 0; p < 4; ++p) {
      if (planes & (1u << p)) std::memmove(planes_[p].data() + destination, planes_[p].data() + source, count);
    }
  } else {
    const Plane& from = planes_[graphics_.read_plane()];
    // Each byte read is written to every enabled plane; copy through a buffer so a plane read is not its
    // own destination midway.
    std::array<uint8_t, kPlaneSize> row;
    std::memcpy(row.data(), from.data() + source, count);
    for (unsigned p = 0; p < 4; ++p) {
      if (planes & (1u << p)) std::memcpy(planes_[p].data() + destination, row.data(), count);
    }
  }
  load_latches(static_cast<uint16_t>(source + count - 1));
}

void Vga::write_port(uint16_t port, uint8_t value) {
  switch (port) {
    case ports::kSequencerIndex: sequencer_.select(value); break;
    case ports::kSequencerData: sequencer_.write(value); break;
    case ports::kGraphicsIndex: graphics_.select(value); break;
    case ports::kGraphicsData: graphics_.write(value); break;
    case ports::kCrtcIndex: crtc_.select(value); break;
    case ports::kCrtcData: crtc_.write(value); break;
    case ports::kDacReadIndex: dac_.set_read_index(value); break;
    case ports::kDacWriteIndex: dac_.set_write_index(value); break;
    case ports::kDacData: dac_.write_data(value); break;
    default: break;
  }
}

uint8_t Vga::read_port(uint16_t port) {
  switch (port) {
    case ports::kSequencerIndex: return sequencer_.selected();
    case ports::kSequencerData: return sequencer_.read();
    case ports::kGraphicsIndex: return graphics_.selected();
    case ports::kGraphicsData: return graphics_.read();
    case ports::kCrtcIndex: return crtc_.selected();
    case ports::kCrtcData: return crtc_.read();
    case ports::kDacData: return dac_.read_data();
    default: return 0xFF;  // nothing answers
  }
}

void Vga::clear_planes() {
  for (auto& p : planes_) p.fill(0);
}

}  // namespace pc
