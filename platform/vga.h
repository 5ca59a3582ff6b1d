// The VGA adapter: four 64 KiB planes behind the 64 KiB CPU window, the latches, and the register groups.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/vga_dac.h"
#include "platform/vga_registers.h"

namespace pc {

namespace ports {
constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint16_t kDacReadIndex = 0x3C7, kDacWriteIndex = 0x3C8, kDacData = 0x3C9;
constexpr uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = 0x3DA;
}  // namespace ports

// Where a row of pixels lands in the unchained mode with the Map Mask stepped one plane a pixel: pixel i
// on plane (first_plane + i) mod 4, at byte address + (first_plane + i) / 4 of that plane.
struct PlaneRow {
  uint8_t first_plane = 0;
  uint16_t address = 0;
};
enum class PlaneStore { kEvery, kSkipColour };

class Vga {
 public:
  // Bytes past a row's end that store_plane_row may read (and never store).
  static constexpr uint32_t kPlaneRowReadPast = 64;

  static constexpr uint32_t kPlaneSize = 0x10000;
  using Plane = std::array<uint8_t, kPlaneSize>;

  Vga();

  // CPU access to the window at 0xA0000, through chain-4, the Map Mask, the Read Map Select and the latches.
  uint8_t cpu_read(uint16_t offset);
  void cpu_write(uint16_t offset, uint8_t value);
  // Bulk forms with exactly the effect of the byte-by-byte CPU sequence (offsets wrap at 64 KiB).
  void cpu_read_block(uint16_t offset, std::span<uint8_t> out);
  void cpu_write_block(uint16_t offset, std::span<const uint8_t> bytes);
  void cpu_fill(uint16_t offset, uint32_t count, uint8_t value);
  // count times: read the byte at source + i, write it to destination + i (the latch copy of write mode 1).
  void cpu_copy(uint16_t source, uint16_t destination, uint32_t count);

  // The door for the row loops of sprites and blocks. True when a CPU write in the window now stores its
  // own byte on each enabled plane: unchained, and not write mode 1 (which stores the latches).
  bool cpu_writes_store_bytes() const;
  // The plane stores of those writes for width pixels, leaving every pixel of colour `skip` as it was
  // under kSkipColour; a row past the end of a plane wraps there as the address does. `pixels` must be
  // readable kPlaneRowReadPast bytes past the row. The Map Mask itself is left to the caller.
  void store_plane_row(PlaneRow row, const uint8_t* pixels, uint32_t width, PlaneStore rule, uint8_t skip = 0);

  // Ports 0x3C4 to 0x3D5 (Input Status 1 belongs to the display timeline).
  void write_port(uint16_t port, uint8_t value);
  uint8_t read_port(uint16_t port);

  Plane& plane(unsigned p) { return planes_[p & 3]; }
  const Plane& plane(unsigned p) const { return planes_[p & 3]; }
  const std::array<uint8_t, 4>& latches() const { return latches_; }
  Sequencer& sequencer() { return sequencer_; }
  const Sequencer& sequencer() const { return sequencer_; }
  GraphicsController& graphics() { return graphics_; }
  const GraphicsController& graphics() const { return graphics_; }
  Crtc& crtc() { return crtc_; }
  const Crtc& crtc() const { return crtc_; }
  Dac& dac() { return dac_; }
  const Dac& dac() const { return dac_; }

  void clear_planes();

 private:
  struct Target {
    uint16_t address;
    uint8_t planes;  // write: enabled planes; read: the plane read
  };
  Target write_target(uint16_t offset) const;
  Target read_target(uint16_t offset) const;
  // True when count CPU bytes from offset reach the planes in one run, unchained, without wrapping;
  // writes also need the CPU byte itself, not the latches.
  bool bulk_run(uint16_t offset, uint32_t count) const;
  bool bulk_write_run(uint16_t offset, uint32_t count) const;
  void load_latches(uint16_t address);

  std::array<Plane, 4> planes_{};
  std::array<uint8_t, 4> latches_{};
  Sequencer sequencer_;
  GraphicsController graphics_;
  Crtc crtc_;
  Dac dac_;
};

}  // namespace pc
