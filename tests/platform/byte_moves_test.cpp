// The vector byte moves against memmove: every length around the chunk and short-copy bounds, at
// every offset of a chunk, apart and overlapping either way.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "platform/byte_moves.h"

namespace {

TEST(ByteMoves, MoveAsMemmoveDoesApartAndOverlappingEitherWay) {
  const std::vector<size_t> lengths = {0, 1, 63, 64, 255, 256, 257, 319, 320, 4095, 4096, 4097, 16384 + 37};
  // Source and destination offsets in one buffer: apart, the destination below the source, above it,
  // by less than a chunk and by more.
  const std::vector<std::pair<size_t, size_t>> places = {{0, 20000}, {20000, 0}, {100, 99}, {99, 100},
                                                         {64, 0},    {0, 64},    {300, 17}, {17, 300}};
  std::vector<uint8_t> start(40000);
  std::iota(start.begin(), start.end(), uint8_t{1});
  for (size_t length : lengths) {
    for (const auto& [from, to] : places) {
      std::vector<uint8_t> ours = start, theirs = start;
      pc::move_bytes(ours.data() + to, ours.data() + from, length);
      std::memmove(theirs.data() + to, theirs.data() + from, length);
      ASSERT_EQ(ours, theirs) << length << " bytes from " << from << " to " << to;
    }
  }
}

}  // namespace
