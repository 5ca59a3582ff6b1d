// Screen files, each with its VGA register writes in the order the routine makes them: the Read Map
// Select picks the plane a save reads, the Map Mask the plane (or, for a PCX pixel, the one pixel's
// plane) that a load writes.
#include "services/screen_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/vga_mode.h"
#include "runtime/program.h"
#include "runtime/dos_call.h"
#include "runtime/vga_ports.h"
#include "services/file.h"
#include "services/pal.h"
#include "video/scr.h"
#include "platform/per_thread.h"

namespace lib {

namespace {

constexpr uint16_t kPcxHeaderBytes = 128;
constexpr uint32_t kPicturePixels = pc::kScreenPixels;

pc::FarBuffer draw_page_start() { return {pc::kVideoSegment, program().scr.draw_offset}; }

// Create (0x3C, attribute 0) or open for reading (0x3D, mode 0): the handle, or nothing on failure.
std::optional<uint16_t> create_or_open(uint16_t service, pc::FarBuffer name) {
  const auto bytes = dos_name_address(name);
  if (!bytes) return std::nullopt;
  pc::Registers regs;
  regs.ax = service;
  regs.cx = 0;
  regs.ds = bytes->segment;
  regs.dx = bytes->offset;
  regs = dos_call(regs);
  if (regs.carry) return std::nullopt;
  return regs.ax;
}

// One DOS read or write of count bytes; true when all of them moved.
bool transfer_all(uint8_t service, uint16_t handle, pc::FarBuffer buffer, uint16_t count) {
  const pc::Registers regs = dos_call(transfer_registers(service, handle, buffer, count));
  return !regs.carry && regs.ax == count;
}


// The reading side of the PCX loader: the file's bytes in order, read a block at a time. A byte that did
// not come (the end of the file, a failed read) is taken as 0, so that no old value repeats, and the
// next byte asks DOS again, as a read of each byte would.
class ByteReader {
 public:
  explicit ByteReader(uint16_t handle) : handle_(handle), block_(program().screen_file.read_bytes) {}

  uint8_t next() {
    if (at_ == held_ && !refill()) return 0;
    return bytes_[at_++];
  }

 private:
  bool refill() {
    pc::Registers regs;
    regs.set_ah(0x3F);
    regs.bx = handle_;
    regs.cx = ScreenFileState::kPcxReadBytes;
    regs.ds = block_.segment;
    regs.dx = block_.offset;
    regs = dos_call(regs);
    held_ = regs.carry ? 0 : regs.ax;
    at_ = 0;
    bytes_ = machine().memory().plain_bytes(block_, held_);
    return held_ > 0 && bytes_;
  }

  uint16_t handle_;
  pc::FarBuffer block_;
  const uint8_t* bytes_ = nullptr;  // the block's bytes in PC memory, which lies plain in the data segment
  uint16_t held_ = 0, at_ = 0;
};

// Pixel k of the picture lies in plane k mod 4 at byte k div 4 of the draw page; the Map Mask gets the
// plane's bit in both of its halves, of which the adapter takes the low one. Where CPU writes store
// their own bytes, the pixels gather in order and go to the planes in one pass of plane stores at the
// end, which leaves the planes as the writes would, and the Map Mask as the last one's left it; nothing
// the loader reads meanwhile lies in video memory. Elsewhere each pixel is its own write.
class PixelWriter {
 public:
  PixelWriter() : gathering_(machine().vga().cpu_writes_store_bytes()) {
    if (gathering_) gathered().resize(kPicturePixels + pc::Vga::kPlaneRowReadPast);
  }
  bool full() const { return pixel_ == kPicturePixels; }

  void put(uint8_t value) {
    if (gathering_) {
      gathered()[pixel_++] = value;
      return;
    }
    machine().out8(pc::ports::kSequencerData, mask_of(pixel_));
    machine().memory().write8(draw_page_start().advanced(static_cast<uint16_t>(pixel_ / 4)), value);
    ++pixel_;
  }
  // A run of one value, cut at the last pixel.
  void put_run(uint8_t value, uint8_t count) {
    if (!gathering_) {
      for (uint8_t i = 0; i < count && !full(); ++i) put(value);
      return;
    }
    const uint32_t stored = std::min<uint32_t>(count, kPicturePixels - pixel_);
    std::fill_n(gathered().begin() + pixel_, stored, value);
    pixel_ += stored;
  }

  void finish() {
    if (!gathering_ || pixel_ == 0) return;
    machine().out8(pc::ports::kSequencerData, mask_of(pixel_ - 1));
    const pc::PlaneRows picture{0, program().scr.draw_offset, pixel_, 1, 0};
    machine().vga().store_plane_rows(picture, gathered().data(), pixel_, pc::PlaneStore::kEvery);
  }

 private:
  static uint8_t mask_of(uint32_t pixel) { return static_cast<uint8_t>(0x11u << (pixel & 3)); }
  // Kept from load to load.
  static std::vector<uint8_t>& gathered() {
    KORVATH_PER_THREAD std::vector<uint8_t> pixels;
    return pixels;
  }
  bool gathering_;
  uint32_t pixel_ = 0;
};

void decode_pixels(ByteReader& reader) {
  PixelWriter pixels;
  while (!pixels.full()) {
    const uint8_t byte = reader.next();
    if ((byte & 0xC0) == 0xC0) {
      // A run that passes the last pixel is cut there, and the rest of it is dropped.
      const uint8_t count = static_cast<uint8_t>(byte & 0x3F);
      pixels.put_run(reader.next(), count);
    } else {
      pixels.put(byte);
    }
  }
  pixels.finish();
}

// The palette follows its marker byte; 8-bit components become the DAC's 6 bits.
void read_pcx_palette(ByteReader& reader) {
  reader.next();
  const pc::FarBuffer buffer = palette_buffer(0);
  for (uint16_t i = 0; i < kPaletteBytes; ++i) {
    machine().memory().write8(buffer.advanced(i), static_cast<uint8_t>(reader.next() >> 2));
  }
}

}  // namespace

void ScrSaveFile(pc::FarBuffer name) {
  pc::Machine& machine = lib::machine();
  if (const auto handle = create_or_open(0x3C00, name)) {
    transfer_all(0x40, *handle, palette_buffer(0), kPaletteBytes);
    machine.out8(pc::ports::kGraphicsIndex, pc::GraphicsController::kReadMapSelect);
    for (uint8_t plane = 0; plane < 4; ++plane) {
      machine.out8(pc::ports::kGraphicsData, plane);
      if (!transfer_all(0x40, *handle, draw_page_start(), kPageBytes)) break;
    }
    FileClose(*handle);
  }
  set_map_mask(machine, 0x0F);
}

void ScrLoadFile(pc::FarBuffer name) {
  pc::Machine& machine = lib::machine();
  if (const auto handle = create_or_open(0x3D00, name)) {
    transfer_all(0x3F, *handle, palette_buffer(0), kPaletteBytes);
    machine.out8(pc::ports::kSequencerIndex, pc::Sequencer::kMapMask);
    for (uint8_t plane = 0; plane < 4; ++plane) {
      machine.out8(pc::ports::kSequencerData, static_cast<uint8_t>(1u << plane));
      if (!transfer_all(0x3F, *handle, draw_page_start(), kPageBytes)) break;
    }
    FileClose(*handle);
  }
  set_map_mask(machine, 0x0F);
}

void ScrLoadPcx(pc::FarBuffer name) {
  const auto handle = create_or_open(0x3D00, name);
  if (!handle) return;
  FileSeek(*handle, kPcxHeaderBytes);
  machine().out8(pc::ports::kSequencerIndex, pc::Sequencer::kMapMask);
  ByteReader reader(*handle);
  decode_pixels(reader);
  read_pcx_palette(reader);
  FileClose(*handle);
}

}  // namespace lib
