// Memory access helpers.
#include <gtest/gtest.h>

#include "runtime/program.h"
#include "services/mem.h"

namespace {

using namespace lib;
using pc::FarBuffer;

// Exercises the helpers that build and split far addresses, pick out bytes and bits, peek, poke,
// move memory and copy text bytes. Tests lay down bytes with put() or a helper, then read them
// back through memory, so a result can be judged without relying on a second helper. memory is a
// reference into prog, so prog has to be declared before it.
struct Mem : ::testing::Test {
  Program prog;
  pc::Memory& memory = prog.machine.memory();
  void put(FarBuffer at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) {
      memory.write8(at, b);
      at = at.advanced(1);
    }
  }
};

TEST_F(Mem, AddressesAndTheirHalves) {
  // The offset comes first here but ends up in the low word; FarBuffer braces take the segment
  // first.
  const uint32_t far = MemFarPtr(0x0010, 0x1000);
  EXPECT_EQ(far, 0x10000010u);
  EXPECT_EQ(MemHiWord(far), 0x1000);
  EXPECT_EQ(MemLoWord(far), 0x0010);
  EXPECT_EQ(MemVarPtr({0x1234, 0x0042}), 0x12340042u);
  const FarBuffer text = prog.machine.data().make_text("hello");
  const FarBuffer bytes = FarBuffer::from_u32(MemStrPtr(text));
  EXPECT_EQ(bytes.segment, text.segment);
  EXPECT_EQ(memory.read8(bytes.advanced(1)), 'e');
}

TEST_F(Mem, BytesAndBits) {
  EXPECT_EQ(MemHiByte(0x1234), 0x12);
  EXPECT_EQ(MemLoByte(0x1234), 0x34);
  struct Case {
    uint16_t value, n, bit;
  };
  // 5 is binary 101, so bits 0 and 2 are set and bit 1 is clear; 0x8000 checks the top bit, number
  // 15.
  for (const Case c : {Case{5, 0, 1}, Case{5, 1, 0}, Case{5, 2, 1}, Case{0x8000, 15, 1}, Case{0x8000, 14, 0}}) {
    EXPECT_EQ(MemBit(c.value, c.n), c.bit) << c.value << " bit " << c.n;
  }
}

TEST_F(Mem, PeeksAndPokes) {
  const FarBuffer at{0x3000, 0x0100};
  put(at, {0xAA, 0xBB});
  // Only the low byte, 0x34, is stored; the neighbour must keep 0xBB.
  MemPokeB(at, 0x1234);
  EXPECT_EQ(memory.read8(at), 0x34);
  EXPECT_EQ(memory.read8(at.advanced(1)), 0xBB);
  MemPokeW(at, 0x1234);
  EXPECT_EQ(memory.read8(at), 0x34);
  EXPECT_EQ(memory.read8(at.advanced(1)), 0x12);
  EXPECT_EQ(MemPeekW(at), 0x1234);
  EXPECT_EQ(MemPeekB(FarBuffer{0x2FF1, 0x0100 + 0xF0}), 0x34);  // another name for the same byte
}

TEST_F(Mem, MoveIsSafeForOverlapInBothDirections) {
  const FarBuffer a{0x3000, 0x0010};
  put(a, {1, 2, 3, 4, 5});
  // The source comes first. Copying upward from the lowest byte would smear the 1 over all four
  // places, so this overlap has to be copied from the top down.
  MemMove(a, a.advanced(1), 4);
  for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(memory.read8(a.advanced(1 + i)), i + 1);
  put(a, {1, 2, 3, 4, 5});
  MemMove(a.advanced(1), a, 4);
  for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(memory.read8(a.advanced(i)), i + 2);
  // The comparison is by linear address, even when the halves say otherwise.
  put({0x3001, 0x0000}, {9, 8, 7});
  // The target is linear 0x30011, one above the source at 0x30010, although its segment is lower.
  // Choosing the direction by segment would copy forward and leave 9, 9, 9.
  MemMove({0x3001, 0x0000}, {0x2FFF, 0x0021}, 3);
  EXPECT_EQ(memory.read8({0x3001, 0x0001}), 9);
  EXPECT_EQ(memory.read8({0x3001, 0x0002}), 8);
}

TEST_F(Mem, MoveBetweenTwoNamesOfOneAddressWritesNothing) {
  // Unchained video memory makes a write visible: the byte read from plane 0 would land in all four planes.
  pc::Vga& vga = prog.machine.vga();
  vga.sequencer().select(0x04);
  vga.sequencer().write(0x06);
  for (unsigned p = 0; p < 4; ++p) vga.plane(p)[0x10] = static_cast<uint8_t>(p + 1);
  // Both pairs come to linear 0xA0010.
  MemMove({0xA000, 0x0010}, {0xA001, 0x0000}, 1);
  for (unsigned p = 0; p < 4; ++p) EXPECT_EQ(vga.plane(p)[0x10], p + 1);
  MemMove({0xA000, 0x0010}, {0xA000, 0x0020}, 0);  // a count of 0 copies nothing
  EXPECT_EQ(vga.plane(1)[0x20], 0);
  MemMove({0xA000, 0x0010}, {0xA000, 0x0020}, 1);  // while a real copy does reach every plane
  EXPECT_EQ(vga.plane(3)[0x20], 1);
}

TEST_F(Mem, CopiesToAndFromTextBytes) {
  const FarBuffer text = prog.machine.data().make_text("abcd");
  const FarBuffer area{0x3000, 0x0200};
  MemFromStr(area, text);
  EXPECT_EQ(memory.read8(area.advanced(3)), 'd');
  put(area, {'W', 'X', 'Y', 'Z', '!'});
  // The text's length, 4, sets the count, so the '!' is not copied.
  MemToStr(area, text);
  EXPECT_EQ(memory.read8(FarBuffer::from_u32(MemStrPtr(text)).advanced(3)), 'Z');
  EXPECT_EQ(memory.read8(FarBuffer::from_u32(MemStrPtr(text)).advanced(4)), 0);  // nothing past the length
  const FarBuffer empty = prog.machine.data().make_text("");
  put(area, {7});
  MemFromStr(area, empty);
  EXPECT_EQ(memory.read8(area), 7);
}

}  // namespace
