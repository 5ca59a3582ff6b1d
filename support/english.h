// Counts in messages, in correct English: "1 frame", "2 frames", "0 files".
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace support {

inline std::string counted(size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace support
