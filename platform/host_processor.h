// What the host's processor lets a program use, as the C library found it when the program started: no
// question of our own to the processor, which in a virtual machine costs a trip to the host each time.
#pragma once

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#ifdef __clang__
#define _Bool bool  // the header's C type, which clang takes in C only
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define KORVATH_HOST_FEATURES(test) (test)
#elif defined(__x86_64__)
#define KORVATH_HOST_FEATURES(test) false  // a C library that does not say: the narrow ways
#endif

namespace pc {

#ifdef KORVATH_HOST_FEATURES
// AVX2, its registers saved by the system.
inline bool host_has_avx2() { return KORVATH_HOST_FEATURES(CPU_FEATURE_ACTIVE(AVX2)); }
// AVX-512's foundation, its byte and word instructions and its byte permutes, their registers saved by
// the system.
inline bool host_has_avx512_byte_permutes() {
  return KORVATH_HOST_FEATURES(CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) &&
                               CPU_FEATURE_ACTIVE(AVX512_VBMI));
}
#endif

}  // namespace pc
