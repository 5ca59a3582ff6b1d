// Where a program's memory comes from: its own data segment (strings, TextArg descriptors, variables)
// and the far heap of zero-filled blocks that stay in place until the program ends.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/far_buffer.h"
#include "platform/memory.h"

namespace pc {

class DataSegment {
 public:
  static constexpr uint16_t kSegment = 0x1000;
  DataSegment(Memory& memory) : memory_(memory) {}

  // A zero-filled area of the data segment; the segment is the program's, so running out is a program fault.
  FarBuffer allocate(uint16_t bytes);
  // A TextArg: a descriptor (u16 length, u16 near pointer) and its bytes, both in this segment.
  // Returns the address of the descriptor, which is how TextArgs are passed.
  FarBuffer make_text(std::string_view bytes);
  // A file name TextArg: the bytes followed by one zero byte (counted in the length).
  FarBuffer make_name(std::string_view name);

 private:
  Memory& memory_;
  uint32_t next_ = 0x0100;  // below lies what the program's start-up code keeps
};

class FarHeap {
 public:
  static constexpr uint16_t kFirstSegment = 0x2000;
  static constexpr uint16_t kEndSegment = kVideoSegment;
  FarHeap(Memory& memory, uint32_t paragraphs) : memory_(memory), end_(kFirstSegment + paragraphs) {}

  // A zero-filled block at offset 0 of a segment of its own, or nothing when the heap is used up.
  std::optional<FarBuffer> allocate_zeroed(uint32_t bytes);

 private:
  Memory& memory_;
  uint32_t next_ = kFirstSegment;
  uint32_t end_;
};

}  // namespace pc
