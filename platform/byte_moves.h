// Copies of a few KiB between the host and the PC's memory (a file's bytes read ahead, blocks of memory
// and of video memory) by plain vector loads and stores. The C library hands copies of this size to
// `rep movsb`, which some processors (AMD's EPYC among them) run at a fraction of the speed of the same
// bytes moved 64 at a time: the copy of a frame file into memory took a seventh of a headless tour's
// frame. Short copies, and every copy where the host is no x86-64, stay with the C library; so do the
// fills and the page copies inside the planes, which it does as fast.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace pc {

#if defined(__x86_64__)

namespace byte_moves {

constexpr size_t kChunk = 64;

inline void move_chunk(uint8_t* to, const uint8_t* from) {
  // All four loads before any store, so that a chunk may overlap its own source.
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), c);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), d);
}

}  // namespace byte_moves

// `count` bytes from `from` to `to`, which may overlap (as memmove).
inline void move_bytes(void* to, const void* from, size_t count) {
  using byte_moves::kChunk;
  auto* out = static_cast<uint8_t*>(to);
  const auto* in = static_cast<const uint8_t*>(from);
  if (count < 4 * kChunk) return static_cast<void>(std::memmove(out, in, count));
  size_t done = 0;
  if (out <= in || out >= in + count) {
    // Forward: each chunk's stores land at or below what is still to be read.
    for (; done + kChunk <= count; done += kChunk) byte_moves::move_chunk(out + done, in + done);
    std::memmove(out + done, in + done, count - done);
  } else {
    // Backward, from the end: the destination lies above the source.
    size_t left = count;
    for (; left >= kChunk; left -= kChunk) byte_moves::move_chunk(out + left - kChunk, in + left - kChunk);
    std::memmove(out, in, left);
  }
}

// `count` bytes from `from` to `to`, which do not overlap (as memcpy).
inline void copy_bytes(void* to, const void* from, size_t count) { move_bytes(to, from, count); }

#else

inline void move_bytes(void* to, const void* from, size_t count) { std::memmove(to, from, count); }
inline void copy_bytes(void* to, const void* from, size_t count) { std::memcpy(to, from, count); }

#endif

}  // namespace pc
