// The planar row loop: the per-pixel port and memory sequence, and plane stores with the same effect.
#include "video/planar_rows.h"

#include <algorithm>
#include <span>
#include <vector>

#include "library/program.h"
#include "library/vga_ports.h"
#include "video/spr.h"

namespace lib {

namespace {

struct Cursor {
  uint16_t source;   // offset of the next byte read, in the source's segment
  uint16_t address;  // byte address of the next pixel, in its plane
};

// Reads in the window load the latches and may see the drawer's own stores, so such rows keep the
// byte-by-byte order. The offset wraps inside the segment; a linear address past 1 MiB wraps below the window.
bool reaches_video_window(pc::FarBuffer start, uint32_t count) {
  const auto overlaps = [](uint32_t from, uint32_t to) {
    return from < pc::Memory::kVgaWindowEnd && to > pc::Memory::kVgaWindowStart;
  };
  const uint32_t base = uint32_t{start.segment} << 4;
  const uint32_t before_wrap = std::min<uint32_t>(count, 0x10000u - start.offset);
  if (overlaps(base + start.offset, base + start.offset + before_wrap)) return true;
  return count > before_wrap && overlaps(base, base + (count - before_wrap));
}

// A store straight into a plane is what a CPU write does only in the unchained mode, outside write mode 1
// (which stores the latches), and with the window at its usual segment.
bool stores_reach_planes(Program& program) {
  const pc::Vga& vga = program.machine.vga();
  return program.scr.video_segment == pc::kVideoSegment && !vga.sequencer().chain4() &&
         vga.graphics().write_mode() != pc::WriteMode::kLatches;
}

uint16_t lowest_source_offset(const PlanarRows& rows, uint16_t row_start) {
  if (rows.direction == SourceDirection::kRightwards) return row_start;
  return static_cast<uint16_t>(row_start - (rows.width - 1u));
}

void per_pixel_row(pc::Machine& machine, const PlanarRows& rows, uint16_t video_segment, Cursor& at) {
  const uint16_t source_advance = rows.direction == SourceDirection::kRightwards ? 1 : 0xFFFF;
  uint8_t mask = row_mask(rows.plane, 0);
  for (uint32_t i = 0; i < rows.width; ++i) {
    machine.out8(pc::ports::kSequencerData, mask);
    const uint8_t byte = machine.memory().read8({rows.source.segment, at.source});
    at.source = static_cast<uint16_t>(at.source + source_advance);
    if (byte != kTransparentColour || rows.transparency == Transparency::kStoreEvery) {
      machine.memory().write8({video_segment, at.address}, byte);
    }
    const bool leaves_top = (mask & 0x80) != 0;
    mask = static_cast<uint8_t>((mask << 1) | (mask >> 7));
    if (leaves_top) at.address = static_cast<uint16_t>(at.address + 1);
  }
}

// Pixels k, k + 4, k + 8... of a row share one plane and sit at consecutive addresses, so the row is stored
// as four strided lanes. `byte_at(i)` gives the row's pixel i in drawing order.
template <Transparency kTransparency>
inline void store(uint8_t& to, uint8_t byte) {
  if (kTransparency == Transparency::kStoreEvery || byte != kTransparentColour) to = byte;
}

// Pixels k, k + 4, k + 8... of a row share one plane and sit at consecutive addresses, so the row is stored
// as four strided lanes. `byte_at(i)` gives the row's pixel i in drawing order.
template <Transparency kTransparency, typename ByteAt>
void store_lanes(pc::Vga& vga, uint8_t first_plane, uint16_t address, uint32_t width, ByteAt byte_at) {
  for (uint32_t lane = 0; lane < 4 && lane < width; ++lane) {
    pc::Vga::Plane& plane = vga.plane((first_plane + lane) & 3u);
    const uint16_t start = static_cast<uint16_t>(address + ((first_plane + lane) >> 2));
    const uint32_t count = (width - lane + 3) / 4;
    if (start + count <= pc::Vga::kPlaneSize) {
      uint8_t* out = plane.data() + start;
      for (uint32_t j = 0; j < count; ++j) store<kTransparency>(out[j], byte_at(lane + 4 * j));
    } else {
      for (uint32_t j = 0; j < count; ++j) {
        store<kTransparency>(plane[static_cast<uint16_t>(start + j)], byte_at(lane + 4 * j));
      }
    }
  }
}

template <Transparency kTransparency>
void bulk_row_as(pc::Machine& machine, const PlanarRows& rows, Cursor& at, std::span<uint8_t> row) {
  const uint32_t width = rows.width;
  machine.memory().read_block({rows.source.segment, lowest_source_offset(rows, at.source)}, row);
  if (rows.direction == SourceDirection::kRightwards) {
    store_lanes<kTransparency>(machine.vga(), rows.plane, at.address, width, [&](uint32_t i) { return row[i]; });
    at.source = static_cast<uint16_t>(at.source + width);
  } else {
    store_lanes<kTransparency>(machine.vga(), rows.plane, at.address, width,
                               [&](uint32_t i) { return row[width - 1 - i]; });
    at.source = static_cast<uint16_t>(at.source - width);
  }
  at.address = static_cast<uint16_t>(at.address + ((rows.plane + width) >> 2));
}

void bulk_row(pc::Machine& machine, const PlanarRows& rows, Cursor& at, std::span<uint8_t> row) {
  if (rows.transparency == Transparency::kSkip255) {
    bulk_row_as<Transparency::kSkip255>(machine, rows, at, row);
  } else {
    bulk_row_as<Transparency::kStoreEvery>(machine, rows, at, row);
  }
}

}  // namespace

void draw_planar_rows(Program& program, const PlanarRows& rows, RowPath path) {
  if (rows.width == 0 || rows.height == 0) return;
  pc::Machine& machine = program.machine;
  machine.out8(pc::ports::kSequencerIndex, pc::Sequencer::kMapMask);
  const bool bulk = path == RowPath::kBulk && stores_reach_planes(program);
  std::vector<uint8_t> row(bulk ? rows.width : 0);
  Cursor at{rows.source.offset, rows.address};
  bool mask_behind = false;  // the bulk rows leave the Map Mask to be written once at the end
  for (uint32_t r = 0; r < rows.height; ++r) {
    const pc::FarBuffer lowest{rows.source.segment, lowest_source_offset(rows, at.source)};
    if (bulk && !reaches_video_window(lowest, rows.width)) {
      bulk_row(machine, rows, at, row);
      mask_behind = true;
    } else {
      per_pixel_row(machine, rows, program.scr.video_segment, at);
      mask_behind = false;
    }
    at.address = static_cast<uint16_t>(at.address + rows.destination_step);
    at.source = static_cast<uint16_t>(at.source + rows.source_step);
  }
  if (mask_behind) machine.out8(pc::ports::kSequencerData, row_mask(rows.plane, static_cast<uint16_t>(rows.width - 1)));
}

}  // namespace lib
