// The VGA's indexed register groups: the sequencer, the graphics controller and the CRT controller. In
// each, a write to the index port selects a register, and the data port then writes or reads it. Each
// group models only the registers the system uses, listed once in its table with their values at
// power-on, which are also what a mode 13h set leaves; a register not in the table ignores writes and
// reads as 0. State derived from a register (chain-4, the write mode) is read from it when asked.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

struct IndexedRegister {
  uint8_t index;
  uint8_t power_on;
  uint8_t writable = 0xFF;  // the bits a write changes; the others stay as they are
};

template <size_t N>
class IndexedRegisters {
 public:
  using Table = std::array<IndexedRegister, N>;

  void select(uint8_t index) {
    index_ = index;
    selected_ = slot_at(index);
  }
  uint8_t selected() const { return index_; }
  void write(uint8_t value) {
    if (selected_ == N) return;
    const uint8_t writable = table_[selected_].writable;
    values_[selected_] = static_cast<uint8_t>((values_[selected_] & ~writable) | (value & writable));
  }
  uint8_t read() const { return selected_ == N ? 0 : values_[selected_]; }

 protected:
  explicit constexpr IndexedRegisters(const Table& table) : table_(table) { power_on(); }

  // The slot of a register in the table, found while compiling: naming one the table lacks does not build.
  static consteval size_t slot_of(const Table& table, uint8_t index) {
    for (size_t slot = 0; slot < N; ++slot) {
      if (table[slot].index == index) return slot;
    }
    throw "the register is not in the table";
  }
  uint8_t value(size_t slot) const { return values_[slot]; }
  void set(size_t slot, uint8_t value) { values_[slot] = value; }
  void power_on() {
    for (size_t slot = 0; slot < N; ++slot) values_[slot] = table_[slot].power_on;
  }

 private:
  size_t slot_at(uint8_t index) const {
    for (size_t slot = 0; slot < N; ++slot) {
      if (table_[slot].index == index) return slot;
    }
    return N;
  }

  Table table_;
  std::array<uint8_t, N> values_{};
  uint8_t index_ = 0;
  size_t selected_ = slot_at(0);
};

// The VGA Sequencer (index port 0x3C4, data port 0x3C5): the registers that choose which planes CPU writes reach.
class Sequencer : public IndexedRegisters<2> {
 public:
  // Index 0x02, Map Mask: bits 0-3 enable CPU writes to planes 0-3; bits 4-7 are ignored.
  static constexpr uint8_t kMapMask = 0x02;
  // Index 0x04, Memory Mode: bit 1 extended memory, bit 2 odd/even disable, bit 3 chain-4
  // (the low two address bits pick the plane).
  static constexpr uint8_t kMemoryMode = 0x04;
  // Reset, clocking and character map registers are not modelled.
  static constexpr Table kRegisters{{{kMapMask, 0x0F}, {kMemoryMode, 0x0E}}};

  Sequencer() : IndexedRegisters(kRegisters) {}

  uint8_t map_mask() const { return value(slot_of(kRegisters, kMapMask)); }
  uint8_t memory_mode() const { return value(slot_of(kRegisters, kMemoryMode)); }
  bool chain4() const { return (memory_mode() & 0x08) != 0; }
  // The planes a CPU write reaches, from the low four bits of the Map Mask.
  uint8_t write_planes() const { return static_cast<uint8_t>(map_mask() & 0x0F); }

  void reset_for_mode13() { power_on(); }
};

enum class WriteMode : uint8_t { kCpuByte = 0, kLatches = 1, kUnmodelled2 = 2, kUnmodelled3 = 3 };

// The Graphics Controller (index port 0x3CE, data port 0x3CF): which plane CPU reads come from, and how
// CPU writes combine with the latches.
class GraphicsController : public IndexedRegisters<3> {
 public:
  // Index 0x04, Read Map Select: bits 0-1 name the plane that CPU reads return.
  static constexpr uint8_t kReadMapSelect = 0x04;
  // Index 0x05, Graphics Mode: bits 0-1 write mode, bit 3 read mode, bit 4 odd/even, bit 6 256-colour shift.
  static constexpr uint8_t kGraphicsMode = 0x05;
  // Index 0x08, Bit Mask: all ones, every bit from the CPU or the latches. The system never changes it,
  // nor set/reset or data rotate, so writes leave it as it is.
  static constexpr uint8_t kBitMask = 0x08;
  static constexpr Table kRegisters{{{kReadMapSelect, 0x00, 0x03}, {kGraphicsMode, 0x40}, {kBitMask, 0xFF, 0x00}}};

  GraphicsController() : IndexedRegisters(kRegisters) {}

  uint8_t read_map_select() const { return value(slot_of(kRegisters, kReadMapSelect)); }
  uint8_t read_plane() const { return static_cast<uint8_t>(read_map_select() & 0x03); }
  uint8_t graphics_mode() const { return value(slot_of(kRegisters, kGraphicsMode)); }
  // Write modes 2 and 3 and read mode 1 are never used by this system; they behave as modes 0.
  WriteMode write_mode() const { return static_cast<WriteMode>(graphics_mode() & 0x03); }

  void reset_for_mode13() { power_on(); }
};

// The CRT Controller (index port 0x3D4, data port 0x3D5): where scan-out starts and how it addresses memory.
class Crtc : public IndexedRegisters<4> {
 public:
  static constexpr uint8_t kStartAddressHigh = 0x0C;
  static constexpr uint8_t kStartAddressLow = 0x0D;
  // Index 0x14, Underline Location: bit 6 doubleword addressing (scan-out address counter times 4).
  static constexpr uint8_t kUnderlineLocation = 0x14;
  // Index 0x17, Mode Control: bit 6 byte mode (1) or word mode (0); bit 5 word-mode wrap bit; bit 7 sync.
  static constexpr uint8_t kModeControl = 0x17;
  // The timing registers are not modelled: they stay at the 70 Hz, 400-line mode.
  static constexpr Table kRegisters{
      {{kStartAddressHigh, 0x00}, {kStartAddressLow, 0x00}, {kUnderlineLocation, 0x40}, {kModeControl, 0xA3}}};

  Crtc() : IndexedRegisters(kRegisters) {}

  uint16_t start_address() const { return static_cast<uint16_t>((start_address_high() << 8) | start_address_low()); }
  uint8_t start_address_high() const { return value(slot_of(kRegisters, kStartAddressHigh)); }
  uint8_t start_address_low() const { return value(slot_of(kRegisters, kStartAddressLow)); }
  uint8_t underline_location() const { return value(slot_of(kRegisters, kUnderlineLocation)); }
  uint8_t mode_control() const { return value(slot_of(kRegisters, kModeControl)); }
  // True when every counter value is its own address (byte mode, no doubleword addressing).
  bool byte_addressing() const { return (underline_location() & 0x40) == 0 && (mode_control() & 0x40) != 0; }
  // Plane byte address that the scan-out counter value names, after doubleword, word or byte addressing.
  uint16_t memory_address(uint16_t counter) const {
    if (underline_location() & 0x40) return static_cast<uint16_t>(counter << 2);
    if (mode_control() & 0x40) return counter;
    const uint16_t wrap_bit = (mode_control() & 0x20) ? (counter >> 15) & 1 : (counter >> 13) & 1;
    return static_cast<uint16_t>((counter << 1) | wrap_bit);
  }

  void reset_for_mode13() { power_on(); }
  // The text mode differs only in its underline row, which also turns doubleword addressing off.
  void reset_for_text_mode() {
    power_on();
    set(slot_of(kRegisters, kUnderlineLocation), 0x1F);
  }
};

}  // namespace pc
