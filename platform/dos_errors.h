// The DOS error codes that the modelled DOS returns in AX, with the carry flag set.
#pragma once
#include <cstdint>

namespace pc::dos_error {

inline constexpr uint16_t kInvalidFunction = 1;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kInvalidAccessCode = 12;
inline constexpr uint16_t kInvalidDrive = 15;
inline constexpr uint16_t kNoMoreFiles = 18;

// What a code means, in the words a DOS manual of the time gives it.
constexpr const char* meaning(uint16_t code) {
  switch (code) {
    case kInvalidFunction: return "invalid function";
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kTooManyOpenFiles: return "too many open files";
    case kAccessDenied: return "access denied";
    case kInvalidHandle: return "invalid handle";
    case kInvalidAccessCode: return "invalid access code";
    case kInvalidDrive: return "invalid drive";
    case kNoMoreFiles: return "no more files";
    default: return "an error this DOS does not name";
  }
}

// A host errno as the DOS code a program of the time would have met for it.
uint16_t from_errno(int host_errno);

}  // namespace pc::dos_error
