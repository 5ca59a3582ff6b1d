// CPU access to video memory and port dispatch of the VGA model.
#include "platform/vga.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/byte_moves.h"

namespace pc {

Vga::Planes::Planes() : planes_(static_cast<std::array<Plane, 4>*>(std::calloc(1, sizeof(std::array<Plane, 4>)))) {
  if (!planes_) throw std::bad_alloc();
}

Vga::Planes::Planes(const Planes& other) : Planes() { all() = *other.planes_; }

Vga::Planes& Vga::Planes::operator=(const Planes& other) {
  all() = *other.planes_;
  return *this;
}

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
  if (t.planes == 0) return;
  stamps_[row_of(t.address)] = next_stamp_++;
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
  copy_bytes(out.data(), planes_[graphics_.read_plane()].data() + offset, out.size());
  load_latches(static_cast<uint16_t>(offset + out.size() - 1));
}

void Vga::cpu_write_block(uint16_t offset, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  if (!bulk_write_run(offset, static_cast<uint32_t>(bytes.size()))) {
    for (size_t i = 0; i < bytes.size(); ++i) cpu_write(static_cast<uint16_t>(offset + i), bytes[i]);
    return;
  }
  if (sequencer_.write_planes() == 0) return;
  stored(offset, static_cast<uint32_t>(bytes.size()));
  for (unsigned p = 0; p < 4; ++p) {
    if (sequencer_.write_planes() & (1u << p)) copy_bytes(planes_[p].data() + offset, bytes.data(), bytes.size());
  }
}

void Vga::cpu_fill(uint16_t offset, uint32_t count, uint8_t value) {
  if (count == 0) return;
  if (!bulk_write_run(offset, count)) {
    for (uint32_t i = 0; i < count; ++i) cpu_write(static_cast<uint16_t>(offset + i), value);
    return;
  }
  fill_planes(offset, count, value);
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
    copy_latched(source, destination, count);
  } else if (planes != 0) {
    stored(destination, count);
    const Plane& from = planes_[graphics_.read_plane()];
    // Each byte read is written to every enabled plane; copy through a buffer so a plane read is not its
    // own destination midway.
    std::array<uint8_t, kPlaneSize> row;
    copy_bytes(row.data(), from.data() + source, count);
    for (unsigned p = 0; p < 4; ++p) {
      if (planes & (1u << p)) copy_bytes(planes_[p].data() + destination, row.data(), count);
    }
  }
  load_latches(static_cast<uint16_t>(source + count - 1));
}

void Vga::plot_pixels(std::span<const PlanePixel> pixels, uint8_t and_mask, uint8_t xor_mask) {
  uint32_t stamped = kRows;  // the row given a new stamp last: plots along a row need only one
  for (size_t i = 0; i < pixels.size(); ++i) {
    const PlanePixel pixel = pixels[i];
    if (i + 1 == pixels.size()) load_latches(pixel.address);
    uint8_t& byte = planes_[pixel.plane & 3u][pixel.address];
    byte = static_cast<uint8_t>((byte & and_mask) ^ xor_mask);
    const uint32_t row = row_of(pixel.address);
    if (row != stamped) stamps_[row] = next_stamp_++;
    stamped = row;
  }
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

// A mode set clears planes that are mostly clear already: the fresh ones of a program's start.
void Vga::clear_planes() {
  const bool clear = tracked_ && std::all_of(stamps_.begin(), stamps_.end(), [](Stamp s) { return s == uniform(0); });
  if (!clear) {
    for (Plane& p : planes_.all()) p.fill(0);
  }
  stamps_ = uniform_stamps(0);
}

void Vga::stored(uint32_t address, uint32_t count) {
  if (count == 0) return;
  for (uint32_t row = row_of(address); row <= row_of(address + count - 1); ++row) stamps_[row] = next_stamp_++;
}

void Vga::stored_wrapping(uint16_t address, uint32_t count) {
  const uint32_t before_end = std::min(count, kPlaneSize - address);
  stored(address, before_end);
  stored(0, count - before_end);
}

// Every row strictly between the first and the last lies whole in the range; those two may not.
template <typename Held, typename After, typename Store>
void Vga::store_by_rows(uint32_t first, uint32_t end, Held held, After after, Store store) {
  if (first >= end) return;
  const bool tracked = tracked_;
  const uint32_t first_row = row_of(first), last_row = row_of(end - 1);
  const bool first_whole = row_start(first_row) == first, last_whole = row_end(last_row) == end;
  const auto kept = [&](uint32_t row) { return tracked && stamps_[row] == held(row); };
  const auto whole = [&](uint32_t row) { return (row != first_row || first_whole) && (row != last_row || last_whole); };
  for (uint32_t row = first_row; row <= last_row;) {
    while (row <= last_row && kept(row)) ++row;
    const uint32_t run = row;
    for (; row <= last_row && !kept(row); ++row) stamps_[row] = after(row, whole(row));
    if (row == run) continue;
    const uint32_t from = std::max(first, row_start(run));
    store(from, std::min(end, row_end(row - 1)) - from);
  }
}

void Vga::fill_planes(uint16_t offset, uint32_t count, uint8_t value) {
  const uint8_t planes = sequencer_.write_planes();
  if (planes == 0) return;
  store_by_rows(
      offset, offset + count, [value](uint32_t) { return uniform(value); },
      [&](uint32_t, bool whole) { return whole && planes == 0x0F ? uniform(value) : next_stamp_++; },
      [&](uint32_t from, uint32_t bytes) {
        for (unsigned p = 0; p < 4; ++p) {
          if (planes & (1u << p)) std::memset(planes_[p].data() + from, value, bytes);
        }
      });
}

// Rows a whole number of 16 KiB apart stand for each other whole; at any other distance a copied row's
// bytes come from two source rows, and its stamp is new. A copy to an earlier, overlapping place reads
// each source row before any store reaches it, as the move from the front does.
void Vga::copy_latched(uint16_t source, uint16_t destination, uint32_t count) {
  const uint8_t planes = sequencer_.write_planes();
  if (planes == 0) return;
  const auto move = [&](uint32_t from, uint32_t bytes) {
    const uint32_t from_source = from - destination + source;
    for (unsigned p = 0; p < 4; ++p) {
      if (planes & (1u << p)) std::memmove(planes_[p].data() + from, planes_[p].data() + from_source, bytes);
    }
  };
  if ((destination - source) % kQuarter != 0 || planes != 0x0F) {
    // No row stands for another: every byte is stored, and the rows it reaches take new stamps.
    stored(destination, count);
    move(destination, count);
    return;
  }
  // Row by row: the runs of rows that differ move, and hand on their stamps (the first and the last row
  // only when the copy covers them whole). Here no source row lies after its destination within the
  // copy (a forward overlap goes byte by byte), so a stamp is read before a run can overwrite it.
  const uint32_t back = (destination / kQuarter - source / kQuarter) * kRowsPerQuarter;  // mod 2^32
  const uint32_t end = destination + count, first_row = row_of(destination), last_row = row_of(end - 1);
  const bool tracked = tracked_;
  const auto same = [&](uint32_t row) { return tracked && stamps_[row] == stamps_[row - back]; };
  for (uint32_t row = first_row; row <= last_row;) {
    while (row + 3 <= last_row && tracked &&
           ((stamps_[row] ^ stamps_[row - back]) | (stamps_[row + 1] ^ stamps_[row + 1 - back]) |
            (stamps_[row + 2] ^ stamps_[row + 2 - back]) | (stamps_[row + 3] ^ stamps_[row + 3 - back])) == 0) {
      row += 4;
    }
    while (row <= last_row && same(row)) ++row;
    const uint32_t run = row;
    while (row <= last_row && !same(row)) ++row;
    if (row == run) continue;
    std::copy(stamps_.begin() + (run - back), stamps_.begin() + (row - back), stamps_.begin() + run);
    if (run == first_row && row_start(first_row) != destination) stamps_[first_row] = next_stamp_++;
    if (row - 1 == last_row && row_end(last_row) != end) stamps_[last_row] = next_stamp_++;
    const uint32_t from = std::max<uint32_t>(destination, row_start(run));
    move(from, std::min(end, row_end(row - 1)) - from);
  }
}

}  // namespace pc
