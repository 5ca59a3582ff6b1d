// The planar row loop: the per-pixel port and memory sequence, and plane stores with the same effect.
#include "video/planar_rows.h"

#include <algorithm>
#include <span>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "runtime/program.h"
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

uint16_t lowest_source_offset(const PlanarRows& rows, uint16_t row_start) {
  if (rows.direction == SourceDirection::kRightwards) return row_start;
  return static_cast<uint16_t>(row_start - (rows.width - 1u));
}

void per_pixel_row(pc::Machine& machine, const PlanarRows& rows, Cursor& at) {
  const uint16_t source_advance = rows.direction == SourceDirection::kRightwards ? 1 : 0xFFFF;
  uint8_t mask = row_mask(rows.plane, 0);
  for (uint32_t i = 0; i < rows.width; ++i) {
    machine.out8(pc::ports::kSequencerData, mask);
    const uint8_t byte = machine.memory().read8({rows.source.segment, at.source});
    at.source = static_cast<uint16_t>(at.source + source_advance);
    if (byte != kTransparentColour || rows.transparency == Transparency::kStoreEvery) {
      machine.memory().write8({pc::kVideoSegment, at.address}, byte);
    }
    const bool leaves_top = (mask & 0x80) != 0;
    mask = static_cast<uint8_t>((mask << 1) | (mask >> 7));
    if (leaves_top) at.address = static_cast<uint16_t>(at.address + 1);
  }
}

// to[i] = from[count - 1 - i]: a mirrored row in drawing order.
void reverse_copy(const uint8_t* from, uint32_t count, uint8_t* to) {
  uint32_t done = 0;
#ifdef __SSE2__
  for (; done + 16 <= count; done += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count - done - 16));
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), v);
  }
#endif
  for (; done < count; ++done) to[done] = from[count - 1 - done];
}

constexpr uint32_t kReadPastRow = pc::Vga::kPlaneRowReadPast;

// The source row as the drawing order reads it: in place when it lies in plain memory in one piece
// (with room to read past its end) and is read rightwards, else gathered into `row`.
const uint8_t* row_pixels(pc::Machine& machine, const PlanarRows& rows, const Cursor& at, std::vector<uint8_t>& row) {
  const pc::FarBuffer lowest{rows.source.segment, lowest_source_offset(rows, at.source)};
  if (rows.direction == SourceDirection::kRightwards && machine.memory().plain_bytes(lowest, rows.width + kReadPastRow)) {
    return machine.memory().plain_bytes(lowest, rows.width);
  }
  if (rows.direction == SourceDirection::kLeftwards) {
    if (const uint8_t* in_place = machine.memory().plain_bytes(lowest, rows.width)) {
      reverse_copy(in_place, rows.width, row.data());
      return row.data();
    }
  }
  const std::span<uint8_t> gathered(row.data(), rows.width);
  machine.memory().read_block(lowest, gathered);
  if (rows.direction == SourceDirection::kLeftwards) std::reverse(gathered.begin(), gathered.end());
  return row.data();
}

void bulk_row(pc::Machine& machine, const PlanarRows& rows, Cursor& at, std::vector<uint8_t>& row) {
  const uint32_t width = rows.width;
  const pc::PlaneStore rule =
      rows.transparency == Transparency::kSkipTransparent ? pc::PlaneStore::kSkipColour : pc::PlaneStore::kEvery;
  machine.vga().store_plane_row({rows.plane, at.address}, row_pixels(machine, rows, at, row), width, rule,
                                kTransparentColour);
  at.source = static_cast<uint16_t>(rows.direction == SourceDirection::kRightwards ? at.source + width : at.source - width);
  at.address = static_cast<uint16_t>(at.address + ((rows.plane + width) >> 2));
}

}  // namespace

void draw_planar_rows(Program& program, const PlanarRows& rows, RowPath path) {
  if (rows.width == 0 || rows.height == 0) return;
  pc::Machine& machine = program.machine;
  machine.out8(pc::ports::kSequencerIndex, pc::Sequencer::kMapMask);
  const bool bulk = path == RowPath::kBulk && machine.vga().cpu_writes_store_bytes();
  // Kept from call to call: a sprite a frame would otherwise take and clear a row buffer each time.
  thread_local std::vector<uint8_t> row;
  row.resize(bulk ? rows.width + kReadPastRow : 0);
  Cursor at{rows.source.offset, rows.address};
  bool mask_behind = false;  // the bulk rows leave the Map Mask to be written once at the end
  for (uint32_t r = 0; r < rows.height; ++r) {
    const pc::FarBuffer lowest{rows.source.segment, lowest_source_offset(rows, at.source)};
    if (bulk && !reaches_video_window(lowest, rows.width)) {
      bulk_row(machine, rows, at, row);
      mask_behind = true;
    } else {
      per_pixel_row(machine, rows, at);
      mask_behind = false;
    }
    at.address = static_cast<uint16_t>(at.address + rows.destination_step);
    at.source = static_cast<uint16_t>(at.source + rows.source_step);
  }
  if (mask_behind) machine.out8(pc::ports::kSequencerData, row_mask(rows.plane, static_cast<uint16_t>(rows.width - 1)));
}

}  // namespace lib
