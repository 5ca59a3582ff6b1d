// The planar row loop: the per-pixel port and memory sequence, and plane stores with the same effect.
#include "video/planar_rows.h"

#include <algorithm>
#include <span>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

template <Transparency kTransparency>
inline void store(uint8_t& to, uint8_t byte) {
  if (kTransparency == Transparency::kStoreEvery || byte != kTransparentColour) to = byte;
}

// Where the pixels of one row go: pixel i lies on plane (first_plane + i) mod 4, at address
// address + (first_plane + i) / 4, so pixels k, k + 4, k + 8... share a plane at consecutive addresses.
struct RowTarget {
  pc::Vga& vga;
  uint8_t first_plane;
  uint16_t address;
  uint32_t lane_offset(uint32_t lane) const { return uint32_t{address} + ((first_plane + lane) >> 2); }
  uint8_t* lane_start(uint32_t lane) const { return vga.plane((first_plane + lane) & 3u).data() + lane_offset(lane); }
};

#ifdef __SSE2__
// Bytes kLane, kLane + 4, ... kLane + 60 of 64 pixels, in order.
template <int kLane>
inline __m128i lane_bytes(const __m128i pixels[4]) {
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  const auto pick = [&](__m128i four) { return _mm_and_si128(_mm_srli_epi32(four, 8 * kLane), low_byte); };
  return _mm_packus_epi16(_mm_packs_epi32(pick(pixels[0]), pick(pixels[1])),
                          _mm_packs_epi32(pick(pixels[2]), pick(pixels[3])));
}

// Sixteen pixels of one lane over the sixteen bytes `old` that were there: those that are transparent,
// and those past the lane's `count` (when the block is short), keep the old byte.
template <Transparency kTransparency, bool kShort>
inline __m128i merged(__m128i bytes, __m128i old, int count) {
  if (kTransparency == Transparency::kStoreEvery && !kShort) return bytes;
  __m128i keep_old = _mm_setzero_si128();
  if (kShort) {
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    keep_old = _mm_xor_si128(_mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(count))), _mm_set1_epi8(-1));
  }
  if (kTransparency == Transparency::kSkipTransparent) {
    keep_old = _mm_or_si128(keep_old, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(kTransparentColour))));
  }
  return _mm_or_si128(_mm_and_si128(keep_old, old), _mm_andnot_si128(keep_old, bytes));
}

// One block of 64 pixels (the first `count` of them when short): sixteen to each plane. The planes lie
// 64 KiB apart, so a store to one and a load from the next at the same address would wait on each other:
// all four loads come before the four stores.
template <Transparency kTransparency, bool kShort>
inline void store_block(uint8_t* const lanes[4], uint32_t at, const uint8_t* pixels, uint32_t count) {
  const __m128i block[4] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 32)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 48))};
  __m128i* const to0 = reinterpret_cast<__m128i*>(lanes[0] + at);
  __m128i* const to1 = reinterpret_cast<__m128i*>(lanes[1] + at);
  __m128i* const to2 = reinterpret_cast<__m128i*>(lanes[2] + at);
  __m128i* const to3 = reinterpret_cast<__m128i*>(lanes[3] + at);
  constexpr bool kReadsOld = kShort || kTransparency == Transparency::kSkipTransparent;
  const __m128i old0 = kReadsOld ? _mm_loadu_si128(to0) : _mm_setzero_si128();
  const __m128i old1 = kReadsOld ? _mm_loadu_si128(to1) : _mm_setzero_si128();
  const __m128i old2 = kReadsOld ? _mm_loadu_si128(to2) : _mm_setzero_si128();
  const __m128i old3 = kReadsOld ? _mm_loadu_si128(to3) : _mm_setzero_si128();
  const auto in_lane = [count](uint32_t lane) { return count > lane ? static_cast<int>((count - lane + 3) / 4) : 0; };
  const __m128i new0 = merged<kTransparency, kShort>(lane_bytes<0>(block), old0, in_lane(0));
  const __m128i new1 = merged<kTransparency, kShort>(lane_bytes<1>(block), old1, in_lane(1));
  const __m128i new2 = merged<kTransparency, kShort>(lane_bytes<2>(block), old2, in_lane(2));
  const __m128i new3 = merged<kTransparency, kShort>(lane_bytes<3>(block), old3, in_lane(3));
  _mm_storeu_si128(to0, new0);
  _mm_storeu_si128(to1, new1);
  _mm_storeu_si128(to2, new2);
  _mm_storeu_si128(to3, new3);
}

// The row's pixels in blocks of 64, the last one short (pixels must be readable 64 bytes past the row;
// what lies there is never stored). Returns how many it drew: fewer than width only when the last
// block's sixteen bytes a plane would pass the end of a plane.
template <Transparency kTransparency>
uint32_t store_blocks(const RowTarget& target, const uint8_t* pixels, uint32_t width) {
  uint8_t* lanes[4];
  for (uint32_t lane = 0; lane < 4; ++lane) lanes[lane] = target.lane_start(lane);
  uint32_t done = 0;
  for (; done + 64 <= width; done += 64) store_block<kTransparency, false>(lanes, done / 4, pixels + done, 64);
  if (done == width) return done;
  for (uint32_t lane = 0; lane < 4; ++lane) {
    if (target.lane_offset(lane) + done / 4 + 16 > pc::Vga::kPlaneSize) return done;
  }
  store_block<kTransparency, true>(lanes, done / 4, pixels + done, width - done);
  return width;
}
#endif

// Pixels from `from` on, a lane at a time.
template <Transparency kTransparency>
void store_tail(const RowTarget& target, const uint8_t* pixels, uint32_t from, uint32_t width) {
  for (uint32_t i = from; i < width && i < from + 4; ++i) {
    uint8_t* out = target.lane_start(i & 3u) + i / 4;
    for (uint32_t j = i; j < width; j += 4, ++out) store<kTransparency>(*out, pixels[j]);
  }
}

// The row's pixels in drawing order, stored into the planes; a row that runs past the end of a plane
// wraps there as the address does.
template <Transparency kTransparency>
void store_row(const RowTarget& target, const uint8_t* pixels, uint32_t width) {
  if (target.address + (target.first_plane + width + 3u) / 4u > pc::Vga::kPlaneSize) {
    for (uint32_t i = 0; i < width; ++i) {
      const uint32_t place = target.first_plane + i;
      store<kTransparency>(target.vga.plane(place & 3u)[static_cast<uint16_t>(target.address + place / 4)], pixels[i]);
    }
    return;
  }
  uint32_t done = 0;
#ifdef __SSE2__
  done = store_blocks<kTransparency>(target, pixels, width);
#endif
  store_tail<kTransparency>(target, pixels, done, width);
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

// Bytes past a row's end that the block stores may read (and never store).
constexpr uint32_t kReadPastRow = 64;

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

template <Transparency kTransparency>
void bulk_row_as(pc::Machine& machine, const PlanarRows& rows, Cursor& at, std::vector<uint8_t>& row) {
  const uint32_t width = rows.width;
  store_row<kTransparency>({machine.vga(), rows.plane, at.address}, row_pixels(machine, rows, at, row), width);
  at.source = static_cast<uint16_t>(rows.direction == SourceDirection::kRightwards ? at.source + width : at.source - width);
  at.address = static_cast<uint16_t>(at.address + ((rows.plane + width) >> 2));
}

void bulk_row(pc::Machine& machine, const PlanarRows& rows, Cursor& at, std::vector<uint8_t>& row) {
  if (rows.transparency == Transparency::kSkipTransparent) {
    bulk_row_as<Transparency::kSkipTransparent>(machine, rows, at, row);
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
      per_pixel_row(machine, rows, program.scr.video_segment, at);
      mask_behind = false;
    }
    at.address = static_cast<uint16_t>(at.address + rows.destination_step);
    at.source = static_cast<uint16_t>(at.source + rows.source_step);
  }
  if (mask_behind) machine.out8(pc::ports::kSequencerData, row_mask(rows.plane, static_cast<uint16_t>(rows.width - 1)));
}

}  // namespace lib
