// The data segment and the far heap.
#include "platform/program_memory.h"

#include <algorithm>
#include <string>

#include "support/error.h"

namespace pc {

// Hands out zeroed memory by moving a next-free mark upward, in bytes for the data segment and in
// 16-byte paragraphs for the far heap; nothing is given back. A full data segment throws, while a
// full heap returns nothing and keeps its mark. Texts and names are built on the data segment's
// allocate, descriptor first and then the bytes.
FarBuffer DataSegment::allocate(uint16_t bytes) {
  if (next_ + bytes > 0x10000) throw korvath::Error("the program's data segment is full");
  const FarBuffer address{kSegment, static_cast<uint16_t>(next_)};
  memory_.fill(address, bytes, 0);
  next_ += bytes;
  // 5 bytes taken at 0x0100 move the mark to 0x0105 and then 0x0106.
  next_ = (next_ + 1) & ~1u;  // keep words aligned
  return address;
}

FarBuffer DataSegment::make_text(std::string_view bytes) {
  if (bytes.size() > 0xFFFF) throw korvath::Error("a text is at most 65535 bytes");
  const uint16_t length = static_cast<uint16_t>(bytes.size());
  const FarBuffer descriptor = allocate(4);
  const FarBuffer body = allocate(length);
  memory_.write16(descriptor, length);
  memory_.write16(descriptor.advanced(2), body.offset);
  memory_.write_block(body, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  return descriptor;
}

FarBuffer DataSegment::make_name(std::string_view name) {
  std::string with_zero(name);
  with_zero.push_back('\0');
  return make_text(with_zero);
}

std::optional<FarBuffer> FarHeap::allocate_zeroed(uint32_t bytes) {
  const uint32_t paragraphs = (bytes + 15) / 16;
  if (paragraphs > end_ - next_) return std::nullopt;
  const FarBuffer block{static_cast<uint16_t>(next_), 0};
  // A segment's worth of paragraphs at a time, each run from offset 0 of its own segment.
  constexpr uint32_t kSegmentParagraphs = 0x0FFF;
  // 100,000 bytes are 6250 paragraphs, cleared as 4095 and then 2155; a single fill would wrap
  // inside the first segment and leave the rest uncleared.
  for (uint32_t done = 0; done < paragraphs;) {
    const uint32_t run = std::min(paragraphs - done, kSegmentParagraphs);
    memory_.fill({static_cast<uint16_t>(next_ + done), 0}, run * 16, 0);
    done += run;
  }
  next_ += paragraphs;
  return block;
}

}  // namespace pc
