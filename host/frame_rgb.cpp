// A picture's palette indices as RGB bytes. Where the processor has AVX-512 with its byte permutes
// (asked at the first picture), 64 pixels go at a time: each component's 256-entry table is four
// registers, two permutes and a blend look up 64 indices, and three more permutes interleave the
// components. Elsewhere a pixel at a time, a four-byte store each.
#include <array>
#include <cstring>

#include "host/session_host.h"
#include "platform/host_processor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define KORVATH_WIDE_RGB 1
#endif

namespace host {

namespace {

// Pixels from `first` on, each colour's four bytes stored where the next pixel's three overwrite the
// fourth: `out` must have a byte past the last pixel's three.
void convert_pixels(const pc::Frame& frame, size_t first, uint8_t* out) {
  std::array<std::array<uint8_t, 4>, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = {frame.palette[i][0], frame.palette[i][1], frame.palette[i][2], 0};
  out += first * 3;
  for (size_t i = first; i < frame.pixels.size(); ++i, out += 3) std::memcpy(out, colours[frame.pixels[i]].data(), 4);
}

#ifdef KORVATH_WIDE_RGB
#define KORVATH_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Where output byte k of the three 64-byte blocks of 64 pixels' RGB comes from: pixel k / 3's red or
// green (first table, the second source at +64) or its blue (the mask and the second table).
struct Interleave {
  std::array<std::array<uint8_t, 64>, 3> red_green, blue;
  std::array<uint64_t, 3> blue_mask{};
};
constexpr Interleave interleave() {
  Interleave t{};
  for (int block = 0; block < 3; ++block) {
    for (int k = 0; k < 64; ++k) {
      const int at = 64 * block + k, pixel = at / 3, component = at % 3;
      t.red_green[block][k] = static_cast<uint8_t>(component == 1 ? 64 + pixel : pixel);
      t.blue[block][k] = static_cast<uint8_t>(pixel);
      if (component == 2) t.blue_mask[block] |= uint64_t{1} << k;
    }
  }
  return t;
}
constexpr Interleave kInterleave = interleave();

// 64 indices through one component's table, held as four registers of 64 entries.
KORVATH_AVX512 inline __m512i look_up(__m512i indices, __mmask64 high, const __m512i table[4]) {
  const __m512i low = _mm512_permutex2var_epi8(table[0], indices, table[1]);
  const __m512i upper = _mm512_permutex2var_epi8(table[2], indices, table[3]);
  return _mm512_mask_blend_epi8(high, low, upper);
}

// Returns how many pixels it converted, a multiple of 64.
KORVATH_AVX512 size_t convert_blocks(const pc::Frame& frame, uint8_t* out) {
  alignas(64) std::array<std::array<uint8_t, 256>, 3> components;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) components[c][i] = frame.palette[i][c];
  __m512i tables[3][4];
  for (int c = 0; c < 3; ++c)
    for (int q = 0; q < 4; ++q) tables[c][q] = _mm512_load_si512(components[c].data() + 64 * q);
  __m512i red_green[3], blue[3];
  for (int block = 0; block < 3; ++block) {
    red_green[block] = _mm512_loadu_si512(kInterleave.red_green[block].data());
    blue[block] = _mm512_loadu_si512(kInterleave.blue[block].data());
  }
  size_t done = 0;
  for (; done + 64 <= frame.pixels.size(); done += 64, out += 192) {
    const __m512i indices = _mm512_loadu_si512(frame.pixels.data() + done);
    const __mmask64 high = _mm512_movepi8_mask(indices);
    const __m512i r = look_up(indices, high, tables[0]), g = look_up(indices, high, tables[1]),
                  b = look_up(indices, high, tables[2]);
    for (int block = 0; block < 3; ++block) {
      const __m512i rg = _mm512_permutex2var_epi8(r, red_green[block], g);
      _mm512_storeu_si512(out + 64 * block, _mm512_mask_permutexvar_epi8(rg, kInterleave.blue_mask[block], blue[block], b));
    }
  }
  return done;
}
#endif

bool wide_allowed = true;

}  // namespace

void allow_wide_rgb(bool allowed) { wide_allowed = allowed; }

std::vector<uint8_t> frame_to_rgb(const pc::Frame& frame) {
  std::vector<uint8_t> rgb(frame.pixels.size() * 3 + 1);
  size_t done = 0;
#ifdef KORVATH_WIDE_RGB
  static const bool wide = pc::host_has_avx512_byte_permutes();
  if (wide && wide_allowed) done = convert_blocks(frame, rgb.data());
#endif
  convert_pixels(frame, done, rgb.data());
  rgb.pop_back();
  return rgb;
}

}  // namespace host
