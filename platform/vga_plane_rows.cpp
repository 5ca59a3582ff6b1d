// The bulk door for rows of pixels in the unchained mode: plane stores with exactly the effect of the CPU
// writes that step the Map Mask one plane a pixel, as wide as the host allows: thirty-two bytes to a plane
// at a time where the processor has AVX2 (as the C library found it at start), sixteen where SSE2 is there.
#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __SSSE3__
#include <tmmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define KORVATH_AVX2_ROWS 1
#endif

#include "platform/host_processor.h"
#include "platform/vga.h"

namespace pc {

namespace {

template <bool kSkips>
inline void store(uint8_t& to, uint8_t byte, uint8_t skip) {
  if (!kSkips || byte != skip) to = byte;
}

// Where the pixels of one row go: pixel i lies on plane (first_plane + i) mod 4, at address
// address + (first_plane + i) / 4, so pixels k, k + 4, k + 8... share a plane at consecutive addresses.
struct RowTarget {
  std::array<Vga::Plane, 4>& planes;
  uint8_t first_plane;
  uint16_t address;
  uint8_t skip;  // the colour left unstored, when skipping
  uint32_t lane_offset(uint32_t lane) const { return uint32_t{address} + ((first_plane + lane) >> 2); }
  uint8_t* lane_start(uint32_t lane) const { return planes[(first_plane + lane) & 3u].data() + lane_offset(lane); }
};

#ifdef __SSE2__
// The four lanes of 64 pixels: lane k holds bytes k, k + 4, ... k + 60, in order.
struct Lanes {
  __m128i lane[4];
};
#ifdef __SSSE3__
// A shuffle groups each sixteen pixels' bytes by lane, four of each, and the unpacks gather the lanes
// (the web build has this, over WebAssembly's byte swizzle).
inline Lanes lanes_of(const __m128i pixels[4]) {
  const __m128i by_lane = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const __m128i s0 = _mm_shuffle_epi8(pixels[0], by_lane), s1 = _mm_shuffle_epi8(pixels[1], by_lane);
  const __m128i s2 = _mm_shuffle_epi8(pixels[2], by_lane), s3 = _mm_shuffle_epi8(pixels[3], by_lane);
  const __m128i low01 = _mm_unpacklo_epi32(s0, s1), low23 = _mm_unpacklo_epi32(s2, s3);
  const __m128i high01 = _mm_unpackhi_epi32(s0, s1), high23 = _mm_unpackhi_epi32(s2, s3);
  return {{_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23), _mm_unpacklo_epi64(high01, high23),
           _mm_unpackhi_epi64(high01, high23)}};
}
#else
// Bytes kLane, kLane + 4, ... kLane + 60 of 64 pixels, in order.
template <int kLane>
inline __m128i lane_bytes(const __m128i pixels[4]) {
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  const auto pick = [&](__m128i four) { return _mm_and_si128(_mm_srli_epi32(four, 8 * kLane), low_byte); };
  return _mm_packus_epi16(_mm_packs_epi32(pick(pixels[0]), pick(pixels[1])),
                          _mm_packs_epi32(pick(pixels[2]), pick(pixels[3])));
}
inline Lanes lanes_of(const __m128i pixels[4]) {
  return {{lane_bytes<0>(pixels), lane_bytes<1>(pixels), lane_bytes<2>(pixels), lane_bytes<3>(pixels)}};
}
#endif

// Sixteen pixels of one lane over the sixteen bytes `old` that were there: those that are transparent,
// and those past the lane's `count` (when the block is short), keep the old byte.
template <bool kSkips, bool kShort>
inline __m128i merged(__m128i bytes, __m128i old, int count, uint8_t skip) {
  if (!kSkips && !kShort) return bytes;
  __m128i keep_old = _mm_setzero_si128();
  if (kShort) {
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    keep_old = _mm_xor_si128(_mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(count))), _mm_set1_epi8(-1));
  }
  if (kSkips) {
    keep_old = _mm_or_si128(keep_old, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(skip))));
  }
  return _mm_or_si128(_mm_and_si128(keep_old, old), _mm_andnot_si128(keep_old, bytes));
}

// One block of 64 pixels (the first `count` of them when short): sixteen to each plane. The planes lie
// 64 KiB apart, so a store to one and a load from the next at the same address would wait on each other:
// all four loads come before the four stores.
template <bool kSkips, bool kShort>
inline void store_block(uint8_t* const lanes[4], uint32_t at, const uint8_t* pixels, uint32_t count, uint8_t skip) {
  const __m128i block[4] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 32)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 48))};
  __m128i* const to0 = reinterpret_cast<__m128i*>(lanes[0] + at);
  __m128i* const to1 = reinterpret_cast<__m128i*>(lanes[1] + at);
  __m128i* const to2 = reinterpret_cast<__m128i*>(lanes[2] + at);
  __m128i* const to3 = reinterpret_cast<__m128i*>(lanes[3] + at);
  constexpr bool kReadsOld = kShort || kSkips;
  const __m128i old0 = kReadsOld ? _mm_loadu_si128(to0) : _mm_setzero_si128();
  const __m128i old1 = kReadsOld ? _mm_loadu_si128(to1) : _mm_setzero_si128();
  const __m128i old2 = kReadsOld ? _mm_loadu_si128(to2) : _mm_setzero_si128();
  const __m128i old3 = kReadsOld ? _mm_loadu_si128(to3) : _mm_setzero_si128();
  const auto in_lane = [count](uint32_t lane) { return count > lane ? static_cast<int>((count - lane + 3) / 4) : 0; };
  const Lanes lanes_bytes = lanes_of(block);
  const __m128i new0 = merged<kSkips, kShort>(lanes_bytes.lane[0], old0, in_lane(0), skip);
  const __m128i new1 = merged<kSkips, kShort>(lanes_bytes.lane[1], old1, in_lane(1), skip);
  const __m128i new2 = merged<kSkips, kShort>(lanes_bytes.lane[2], old2, in_lane(2), skip);
  const __m128i new3 = merged<kSkips, kShort>(lanes_bytes.lane[3], old3, in_lane(3), skip);
  _mm_storeu_si128(to0, new0);
  _mm_storeu_si128(to1, new1);
  _mm_storeu_si128(to2, new2);
  _mm_storeu_si128(to3, new3);
}

// The row's pixels in blocks of 64, the last one short (pixels must be readable 64 bytes past the row;
// what lies there is never stored). Returns how many it drew: fewer than width only when the last
// block's sixteen bytes a plane would pass the end of a plane.
template <bool kSkips>
uint32_t store_blocks(const RowTarget& target, const uint8_t* pixels, uint32_t width) {
  uint8_t* lanes[4];
  for (uint32_t lane = 0; lane < 4; ++lane) lanes[lane] = target.lane_start(lane);
  uint32_t done = 0;
  for (; done + 64 <= width; done += 64) store_block<kSkips, false>(lanes, done / 4, pixels + done, 64, target.skip);
  if (done == width) return done;
  for (uint32_t lane = 0; lane < 4; ++lane) {
    if (target.lane_offset(lane) + done / 4 + 16 > Vga::kPlaneSize) return done;
  }
  store_block<kSkips, true>(lanes, done / 4, pixels + done, width - done, target.skip);
  return width;
}
#endif

#ifdef KORVATH_AVX2_ROWS
// The same with 128 pixels a block, thirty-two to each plane: one shuffle groups each sixteen pixels'
// bytes by lane, the unpacks gather each lane's bytes of the block, and a permute puts them in order.
#define KORVATH_AVX2 __attribute__((target("avx2")))

// Thirty-two pixels with the bytes of each sixteen grouped by lane: four of lane 0, four of lane 1 ...
KORVATH_AVX2 inline __m256i grouped_by_lane(const uint8_t* pixels) {
  const __m256i by_lane = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                           13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)), by_lane);
}

// A lane's dwords as the unpacks leave them, h0 h2 h4 h6 h1 h3 h5 h7, in order.
KORVATH_AVX2 inline __m256i in_order(__m256i dwords) {
  return _mm256_permutevar8x32_epi32(dwords, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// One block of 128 pixels, or the row's last, shorter one: `past_end` marks each lane's bytes beyond the
// row, which keep what was there, as transparent pixels do.
template <bool kSkips, bool kShort>
KORVATH_AVX2 inline void store_block_avx2(uint8_t* const lanes[4], uint32_t at, const uint8_t* pixels,
                                          const __m256i past_end[4], __m256i skip) {
  // Each 128-bit half holds four bytes of each lane, of sixteen pixels: halves h0 to h7 in pixel order.
  const __m256i s0 = grouped_by_lane(pixels), s1 = grouped_by_lane(pixels + 32), s2 = grouped_by_lane(pixels + 64),
                s3 = grouped_by_lane(pixels + 96);
  const __m256i low01 = _mm256_unpacklo_epi32(s0, s1), low23 = _mm256_unpacklo_epi32(s2, s3);
  const __m256i high01 = _mm256_unpackhi_epi32(s0, s1), high23 = _mm256_unpackhi_epi32(s2, s3);
  const __m256i lane_bytes[4] = {in_order(_mm256_unpacklo_epi64(low01, low23)), in_order(_mm256_unpackhi_epi64(low01, low23)),
                                 in_order(_mm256_unpacklo_epi64(high01, high23)),
                                 in_order(_mm256_unpackhi_epi64(high01, high23))};
  // Every load before any store: the planes lie 64 KiB apart, and a store to one would hold up a load
  // from the next at the same address.
  __m256i* to[4];
  __m256i old[4];
  for (int lane = 0; lane < 4; ++lane) {
    to[lane] = reinterpret_cast<__m256i*>(lanes[lane] + at);
    old[lane] = kShort || kSkips ? _mm256_loadu_si256(to[lane]) : _mm256_setzero_si256();
  }
  for (int lane = 0; lane < 4; ++lane) {
    __m256i keep_old = kShort ? past_end[lane] : _mm256_setzero_si256();
    if (kSkips) keep_old = _mm256_or_si256(keep_old, _mm256_cmpeq_epi8(lane_bytes[lane], skip));
    const __m256i stored = kShort || kSkips ? _mm256_blendv_epi8(lane_bytes[lane], old[lane], keep_old) : lane_bytes[lane];
    _mm256_storeu_si256(to[lane], stored);
  }
}

template <bool kSkips>
void store_row(const RowTarget& target, const uint8_t* pixels, uint32_t width);

// Every row, 128 pixels a block: the lanes' places and the short block's masks are worked out once. A
// row whose stores would wrap, or whose short block would pass the end of a plane, goes the general way.
template <bool kSkips>
KORVATH_AVX2 void store_rows_avx2(std::array<Vga::Plane, 4>& planes, const PlaneRows& rows, const uint8_t* pixels,
                                  uint32_t pixel_stride, uint8_t skip_colour) {
  const uint32_t width = rows.width, full = width / 128 * 128, rest = width - full;
  const uint32_t reach = (rows.first_plane + width + 3u) / 4u;
  const uint32_t short_reach = (rows.first_plane + 3u) / 4u + full / 4 + 32;
  uint8_t* lane_base[4];
  __m256i past_end[4];
  const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                         22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  for (uint32_t lane = 0; lane < 4; ++lane) {
    lane_base[lane] = planes[(rows.first_plane + lane) & 3u].data() + ((rows.first_plane + lane) >> 2);
    const int in_lane = rest > lane ? static_cast<int>((rest - lane + 3) / 4) : 0;
    past_end[lane] = _mm256_cmpgt_epi8(index, _mm256_set1_epi8(static_cast<char>(in_lane - 1)));
  }
  const __m256i skip = _mm256_set1_epi8(static_cast<char>(skip_colour));
  uint16_t address = rows.address;
  for (uint32_t r = 0; r < rows.height; ++r, pixels += pixel_stride) {
    if (address + reach > Vga::kPlaneSize || (rest > 0 && address + short_reach > Vga::kPlaneSize)) {
      store_row<kSkips>({planes, rows.first_plane, address, skip_colour}, pixels, width);
    } else {
      uint8_t* const lanes[4] = {lane_base[0] + address, lane_base[1] + address, lane_base[2] + address,
                                 lane_base[3] + address};
      uint32_t done = 0;
      for (; done < full; done += 128) store_block_avx2<kSkips, false>(lanes, done / 4, pixels + done, past_end, skip);
      if (rest > 0) store_block_avx2<kSkips, true>(lanes, done / 4, pixels + done, past_end, skip);
    }
    address = static_cast<uint16_t>(address + rows.line_stride);
  }
}

#endif


uint32_t widest_store() {
#ifdef KORVATH_AVX2_ROWS
  static const uint32_t host = host_has_avx2() ? 32 : 16;
#elif defined(__SSE2__)
  static const uint32_t host = 16;
#else
  static const uint32_t host = 1;
#endif
  return host;
}

uint32_t widest_allowed = 32;

// Pixels from `from` on, a lane at a time.
template <bool kSkips>
void store_tail(const RowTarget& target, const uint8_t* pixels, uint32_t from, uint32_t width) {
  for (uint32_t i = from; i < width && i < from + 4; ++i) {
    uint8_t* out = target.lane_start(i & 3u) + i / 4;
    for (uint32_t j = i; j < width; j += 4, ++out) store<kSkips>(*out, pixels[j], target.skip);
  }
}

// The row's pixels in drawing order, stored into the planes; a row that runs past the end of a plane
// wraps there as the address does.
template <bool kSkips>
void store_row(const RowTarget& target, const uint8_t* pixels, uint32_t width) {
  if (target.address + (target.first_plane + width + 3u) / 4u > Vga::kPlaneSize) {
    for (uint32_t i = 0; i < width; ++i) {
      const uint32_t place = target.first_plane + i;
      store<kSkips>(target.planes[place & 3u][static_cast<uint16_t>(target.address + place / 4)], pixels[i], target.skip);
    }
    return;
  }
  uint32_t done = 0;
#ifdef __SSE2__
  if (widest_allowed >= 16) done = store_blocks<kSkips>(target, pixels, width);
#endif
  store_tail<kSkips>(target, pixels, done, width);
}

template <bool kSkips>
void store_rows(std::array<Vga::Plane, 4>& planes, const PlaneRows& rows, const uint8_t* pixels, uint32_t pixel_stride,
                uint8_t skip) {
#ifdef KORVATH_AVX2_ROWS
  if (std::min(widest_store(), widest_allowed) >= 32) return store_rows_avx2<kSkips>(planes, rows, pixels, pixel_stride, skip);
#endif
  uint16_t address = rows.address;
  for (uint32_t r = 0; r < rows.height; ++r, pixels += pixel_stride) {
    store_row<kSkips>({planes, rows.first_plane, address, skip}, pixels, rows.width);
    address = static_cast<uint16_t>(address + rows.line_stride);
  }
}

}  // namespace

uint32_t Vga::widest_row_store() { return std::min(widest_store(), widest_allowed); }

void Vga::allow_row_stores_up_to(uint32_t bytes) { widest_allowed = bytes; }

bool Vga::cpu_writes_store_bytes() const {
  return !sequencer_.chain4() && graphics_.write_mode() != WriteMode::kLatches;
}

void Vga::store_plane_rows(const PlaneRows& rows, const uint8_t* pixels, uint32_t pixel_stride, PlaneStore rule,
                           uint8_t skip) {
  const uint32_t reach = (rows.first_plane + rows.width + 3u) / 4u;  // the addresses a row's stores reach
  uint16_t address = rows.address;
  for (uint32_t r = 0; r < rows.height; ++r) {
    const uint32_t row = row_of(address);
    if (address + reach <= row_end(row)) {
      stamps_[row] = next_stamp_++;  // the common case: a sprite's row lies in one line
    } else {
      stored_wrapping(address, reach);
    }
    address = static_cast<uint16_t>(address + rows.line_stride);
  }
  if (rule == PlaneStore::kSkipColour) {
    store_rows<true>(planes_.all(), rows, pixels, pixel_stride, skip);
  } else {
    store_rows<false>(planes_.all(), rows, pixels, pixel_stride, skip);
  }
}

}  // namespace pc
