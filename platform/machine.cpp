// Port dispatch, the keyboard read, pacing of page changes and the passage of PC time.
#include "platform/machine.h"

#include <algorithm>

#include "platform/bios.h"

namespace pc {

namespace {
std::unique_ptr<Clock> make_clock(TimeSource source) {
  if (source == TimeSource::kWallClock) return std::make_unique<WallClock>();
  return std::make_unique<VirtualClock>();
}
}  // namespace

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      clock_(make_clock(config_.time)),
      memory_(vga_),
      display_(vga_),
      data_(memory_),
      far_heap_(memory_, std::min<uint32_t>(config_.far_heap_paragraphs,
                                            FarHeap::kEndSegment - FarHeap::kFirstSegment)),
      dos_(std::make_unique<Dos>(*this, config_.drive_c)) {}

Machine::~Machine() = default;

bool Machine::writes_start_address(uint16_t port, uint8_t value) const {
  if (port != ports::kCrtcData) return false;
  const Crtc& crtc = vga_.crtc();
  if (crtc.selected() == Crtc::kStartAddressHigh) return value != crtc.start_address_high();
  if (crtc.selected() == Crtc::kStartAddressLow) return value != (crtc.start_address() & 0xFF);
  return false;
}

void Machine::out8(uint16_t port, uint8_t value) {
  if (writes_start_address(port, value)) hold_for_pacing();
  vga_.write_port(port, value);
}

uint8_t Machine::in8(uint16_t port) {
  if (port == ports::kInputStatus1) {
    clock_->spend(kPortReadCost);
    service();
    return display_.input_status1(clock_->now());
  }
  return vga_.read_port(port);
}

// A new page is let onto the screen only after the one before it has been displayed, and has stayed
// there for the flip interval: the pacing that makes every frame of a move visible.
void Machine::hold_for_pacing() {
  service();
  while (vga_.crtc().start_address() != display_.latched_start()) wait_for_next_frame();
  // Let the change through during the frame before the one that should show it: the first frame that
  // starts at least the flip interval after the picture on screen came up.
  const uint64_t showing = Display::first_frame_from(display_.latched_since() + config_.flip_interval);
  if (showing > 0) wait_until(Display::frame_start(showing - 1));
}

void Machine::service() {
  display_.catch_up(clock_->now(), host_);
  if (termination_requested_) throw ProgramTerminated{};
}

void Machine::wait_until(Nanoseconds time) {
  service();
  while (clock_->now() < time) {
    clock_->wait_until(std::min(time, display_.next_frame_time()));
    service();
  }
}

void Machine::wait_for_next_frame() { wait_until(display_.next_frame_time()); }

std::string Machine::read_key_text() {
  service();
  if (keyboard_.empty() && host_) host_->keyboard_empty(*this);
  if (termination_requested_) throw ProgramTerminated{};
  const auto key = keyboard_.pop();
  if (!key) {
    clock_->spend(kIdleKeyboardPollCost);
    return {};
  }
  return Keyboard::key_text(*key);
}

bool Machine::type_key(uint16_t keystroke) {
  if (keyboard_.push(keystroke)) return true;
  beep();
  return false;
}

void Machine::beep() {
  if (host_) host_->beep();
}

void Machine::set_video_mode(uint8_t mode) {
  video_mode_ = mode;
  display_.set_graphics(mode == 0x13);
}

void Machine::int10(Registers& regs) { bios_video(*this, regs); }

void Machine::int16(Registers& regs) {
  switch (regs.ah()) {
    case 0x00:
    case 0x10:  // wait for a key and take it
      while (keyboard_.empty()) {
        if (host_) host_->keyboard_empty(*this);
        if (keyboard_.empty()) wait_until(clock_->now() + 1'000'000);
      }
      regs.ax = *keyboard_.pop();
      break;
    case 0x01:
    case 0x11: {  // is a key waiting? ZF clear and the key in AX if so
      service();
      const auto key = keyboard_.peek();
      regs.zero = !key.has_value();
      if (key) regs.ax = *key;
      break;
    }
    case 0x02:
      regs.set_al(0);  // no shift key held
      break;
    default:
      break;
  }
}

void Machine::int21(Registers& regs) { dos_->call(regs); }

}  // namespace pc
