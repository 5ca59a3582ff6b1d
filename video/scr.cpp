// Display kernel routines, each making its register writes on the PC in the order a VGA needs them.
#include "video/scr.h"

#include "runtime/program.h"
#include "runtime/vga_ports.h"
#include "video/plot_target.h"

namespace lib {

namespace {

// Drives the VGA registers and video memory directly, keeping the page offsets and clip window in
// the program's ScrState. Page setters and flips update that state, and clearing, plotting and
// point reads then take their addresses from its draw offset. Page copies borrow the adapter's
// latches for a moment and put the write mode back, since the other routines store plain bytes.
constexpr uint8_t kGraphicsModeIndex = pc::GraphicsController::kGraphicsMode;

pc::FarBuffer window(uint16_t offset) { return {pc::kVideoSegment, offset}; }

// Bit 0 of Input Status 1 reads 1 while the display is blanked.
void wait_while_blanking(pc::Machine& machine) {
  while (machine.in8(pc::ports::kInputStatus1) & 0x01) {
  }
}

void write_start_address_high(pc::Machine& machine, uint16_t offset) {
  // The high byte is enough because pages start at multiples of 0x4000: page 3 gives 0xC000, so
  // 0xC0 goes out and the low byte is zero.
  write_indexed(machine, pc::ports::kCrtcIndex, pc::Crtc::kStartAddressHigh, static_cast<uint8_t>(offset >> 8));
}

// Write mode 1 stores the four latches that the last read loaded: one byte move copies four pixels.
void copy_page_through_latches(uint16_t source_offset, uint16_t destination_offset) {
  pc::Machine& machine = program().machine;
  const uint8_t saved_mode = read_indexed(machine, pc::ports::kGraphicsIndex, kGraphicsModeIndex);
  // The indexed read above left Graphics Mode selected, so the data port alone suffices. Bit 1 is
  // cleared and bit 0 set, so 0x40 becomes 0x41 and the other bits survive.
  machine.out8(pc::ports::kGraphicsData, static_cast<uint8_t>((saved_mode & ~0x02) | 0x01));
  set_map_mask(machine, 0x0F);
  machine.memory().move_block(window(source_offset), window(destination_offset), kPageBytes);
  // Without this, later stores would write latch contents instead of the byte given.
  write_indexed(machine, pc::ports::kGraphicsIndex, kGraphicsModeIndex, saved_mode);
}

}  // namespace

void ScrInit() {
  pc::Machine& machine = program().machine;
  pc::Registers regs;
  regs.ax = 0x0013;
  machine.int10(regs);
  write_indexed(machine, pc::ports::kSequencerIndex, pc::Sequencer::kMemoryMode, 0x06);  // chain-4 off
  write_indexed(machine, pc::ports::kCrtcIndex, pc::Crtc::kUnderlineLocation, 0x00);     // doubleword off
  write_indexed(machine, pc::ports::kCrtcIndex, pc::Crtc::kModeControl, 0xE3);           // byte mode
  machine.memory().fill(window(0), 0x10000, 0);  // 32,768 word stores of zero: all four planes
}

void ScrClear(uint16_t colour) {
  ScrState& s = program().scr;
  set_map_mask(program().machine, 0x0F);
  program().machine.memory().fill(window(s.draw_offset), kPageBytes, static_cast<uint8_t>(colour & 0xFF));
}

void ScrSetDrawPage(uint16_t page) {
  ScrState& s = program().scr;
  s.draw_page = static_cast<uint8_t>(page & 0xFF);
  // The shift wraps in 16 bits, so page 4 gets offset 0 although the stored number stays 4.
  s.draw_offset = page_offset(page);
}

uint16_t ScrGetDrawPage() { return program().scr.draw_page; }

void ScrSetShowPage(uint16_t page) {
  ScrState& s = program().scr;
  wait_while_blanking(program().machine);
  s.show_page = static_cast<uint8_t>(page & 0xFF);
  s.show_offset = page_offset(page);
  write_start_address_high(program().machine, s.show_offset);
}

uint16_t ScrGetShowPage() { return program().scr.show_page; }

void ScrFlip() {
  ScrState& s = program().scr;
  // Each number toggles on its own: draw 1 and show 0 become draw 0 and show 1, but two equal
  // numbers, as at program start, stay equal.
  s.draw_page ^= 1;
  s.show_page ^= 1;
  s.draw_offset = page_offset(s.draw_page);
  s.show_offset = page_offset(s.show_page);
  wait_while_blanking(program().machine);
  write_start_address_high(program().machine, s.show_offset);
}

void ScrCopyPage(uint16_t source, uint16_t destination) {
  copy_page_through_latches(page_offset(source), page_offset(destination));
}

void ScrRestorePage() { copy_page_through_latches(page_offset(2), program().scr.draw_offset); }

void ScrPlot(int16_t x, int16_t y, uint16_t colour) {
  Program& p = program();
  const std::optional<pc::PlanePixel> target = plot_target(p.scr, x, y);
  if (!target) return;
  set_read_map(p.machine, target->plane);
  // Read Map Select takes a plane number, Map Mask one bit per plane: x = 6 gives plane 2 and mask
  // 0x04.
  set_map_mask(p.machine, static_cast<uint8_t>(1u << target->plane));
  const pc::FarBuffer address = window(target->address);
  const uint8_t old = p.machine.memory().read8(address);
  // Colour 0x0005 stores 5 whatever was there, while 0xFF0F inverts the low four bits of the old
  // pixel.
  p.machine.memory().write8(address, apply_colour_word(old, colour));
}

uint16_t ScrPoint(int16_t x, int16_t y) {
  Program& p = program();
  set_read_map(p.machine, static_cast<uint8_t>(x & 3));
  return p.machine.memory().read8(window(pixel_address(p.scr.draw_offset, x, y)));
}

void ScrSetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { program().scr.clip = {x1, y1, x2, y2}; }

}  // namespace lib
