// The VGA adapter: four 64 KiB planes behind the 64 KiB CPU window, the latches, and the register groups.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "platform/vga_dac.h"
#include "platform/vga_mode.h"
#include "platform/vga_registers.h"

namespace pc {

namespace ports {
constexpr uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr uint16_t kDacReadIndex = 0x3C7, kDacWriteIndex = 0x3C8, kDacData = 0x3C9;
constexpr uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = 0x3DA;
}  // namespace ports

// Where rows of pixels land in the unchained mode with the Map Mask stepped one plane a pixel: pixel i of
// row r on plane (first_plane + i) mod 4, at byte address + r * line_stride + (first_plane + i) / 4 of
// that plane, the sum taken mod 65,536.
struct PlaneRows {
  uint8_t first_plane = 0;
  uint16_t address = 0;
  uint32_t width = 0, height = 1;
  uint16_t line_stride = 0;
};
enum class PlaneStore { kEvery, kSkipColour };

// One pixel of the unchained mode: its plane and its byte's address there.
struct PlanePixel {
  uint8_t plane = 0;
  uint16_t address = 0;
};

class Vga {
 public:
  // Bytes past a row's end that store_plane_row may read (and never store).
  static constexpr uint32_t kPlaneRowReadPast = 128;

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
  // The plane stores of those writes for the rows, row r's pixels at pixels + r * pixel_stride, leaving
  // every pixel of colour `skip` as it was under kSkipColour; a row past the end of a plane wraps there as
  // the address does. Each row must be readable kPlaneRowReadPast bytes past its end. The Map Mask itself
  // is left to the caller.
  void store_plane_rows(const PlaneRows& rows, const uint8_t* pixels, uint32_t pixel_stride, PlaneStore rule,
                        uint8_t skip = 0);
  // The door for single plots (the text renderer's): for each pixel in turn, what reading it and writing
  // (byte AND and_mask) XOR xor_mask back do while CPU writes store their own bytes, with the Read Map
  // Select and the Map Mask on the pixel's plane: its byte replaced, and for the last one the latches
  // loaded from its address first. The registers themselves are left to the caller.
  void plot_pixels(std::span<const PlanePixel> pixels, uint8_t and_mask, uint8_t xor_mask);
  // The widest store to a plane that the row door makes: 32 bytes where the processor has AVX2, 16 with
  // SSE2, else 1. A program may allow less (the tests do, so that the narrower ways stay checked on a
  // host that would never take them); every width leaves the same bytes.
  static uint32_t widest_row_store();
  static void allow_row_stores_up_to(uint32_t bytes);

  // Ports 0x3C4 to 0x3D5 (Input Status 1 belongs to the display timeline).
  void write_port(uint16_t port, uint8_t value);
  uint8_t read_port(uint16_t port);

  // Bytes written through this reference pass the block stamps by: once it is taken, no fill or copy
  // of this adapter skips a block again.
  Plane& plane(unsigned p) {
    tracked_ = false;
    return planes_[p & 3];
  }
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

  // Video memory is also kept as rows, each with a stamp: the kRowBytes addresses of one line of the
  // unchained mode's layout, counted from each 16 KiB boundary (where its pages begin; the last row
  // before a boundary is shorter), on all four planes. Two rows with the same stamp hold the same bytes,
  // and a row stamped uniform(v) holds v in every byte. A store gives a row a new stamp, a copy of a whole
  // row onto the same place of another 16 KiB hands on its stamp, a fill of a whole row of all four planes
  // stamps it uniform. So a copy whose ends have one stamp, and a fill of a row that already holds its
  // value, have nothing to store: the bytes there are the ones they would store.
  using Stamp = uint64_t;
  static constexpr uint32_t kQuarter = kPlaneSize / 4, kRowBytes = kLineBytes;
  static constexpr uint32_t kRowsPerQuarter = (kQuarter + kRowBytes - 1) / kRowBytes, kRows = 4 * kRowsPerQuarter;
  static constexpr Stamp kUniform = Stamp{1} << 63;  // above every stamp the counter will reach
  static constexpr Stamp uniform(uint8_t value) { return kUniform | value; }
  static constexpr uint32_t row_of(uint32_t address) {
    return address / kQuarter * kRowsPerQuarter + address % kQuarter / kRowBytes;
  }
  static constexpr uint32_t row_start(uint32_t row) {
    return row / kRowsPerQuarter * kQuarter + row % kRowsPerQuarter * kRowBytes;
  }
  static constexpr uint32_t row_end(uint32_t row) {
    return std::min(row_start(row) + kRowBytes, (row / kRowsPerQuarter + 1) * kQuarter);
  }
  // The rows that the bytes [address, address + count) of a plane lie in take new stamps.
  void stored(uint32_t address, uint32_t count);
  // The same for the bytes that a row of plane stores reaches, wrapping at the end of the planes.
  void stored_wrapping(uint16_t address, uint32_t count);
  // The addresses from `first` to `end` of one plane, row by row: a row whose stamp is `held(row)`
  // already holds what the store would leave there and is kept; `after(row, whole)` gives the stamp of
  // a row once stored; `store(from, count)` stores each run of addresses between the rows kept.
  template <typename Held, typename After, typename Store>
  void store_by_rows(uint32_t first, uint32_t end, Held held, After after, Store store);
  void fill_planes(uint16_t offset, uint32_t count, uint8_t value);
  void copy_latched(uint16_t source, uint16_t destination, uint32_t count);

  // The four planes, zeroed by the host's fresh pages, which it hands out as they are first touched; a
  // copy of the adapter copies them.
  class Planes {
   public:
    Planes();
    Planes(const Planes& other);
    Planes& operator=(const Planes& other);
    Plane& operator[](unsigned p) { return (*planes_)[p]; }
    const Plane& operator[](unsigned p) const { return (*planes_)[p]; }
    std::array<Plane, 4>& all() { return *planes_; }

   private:
    struct Release {
      void operator()(std::array<Plane, 4>* planes) const { std::free(planes); }
    };
    std::unique_ptr<std::array<Plane, 4>, Release> planes_;
  };
  Planes planes_;
  std::array<Stamp, kRows> stamps_ = uniform_stamps(0);
  Stamp next_stamp_ = 1;
  bool tracked_ = true;  // false once a plane was handed out for writing
  static std::array<Stamp, kRows> uniform_stamps(uint8_t value) {
    std::array<Stamp, kRows> stamps;
    stamps.fill(uniform(value));
    return stamps;
  }
  std::array<uint8_t, 4> latches_{};
  Sequencer sequencer_;
  GraphicsController graphics_;
  Crtc crtc_;
  Dac dac_;
};

}  // namespace pc
