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
      dos_(std::make_unique<Dos>(*this, config_.drive_c)),
      flip_interval_(config_.flip_interval) {}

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

// A program polling the display status is waiting for the beam: once a frame has begun since the host's
// last turn, that is a wait like any other.
uint8_t Machine::in8(uint16_t port) {
  if (port == ports::kInputStatus1) {
    clock_->spend(kPortReadCost);
    service();
    if (pending_.frames_started > 0) host_turn(WaitReason::kRetrace, clock_->now());
    return display_.input_status1(clock_->now());
  }
  return vga_.read_port(port);
}

// A new page is let onto the screen only after the one before it has been displayed, and has stayed
// there for the flip interval: the pacing that makes every frame of a move visible. The pages keep to
// a schedule of one every interval, each coming up at the first frame at or after its time, so a pace
// that is no whole number of frames still holds on average (50 a second: one frame, then two, ...).
void Machine::hold_for_pacing() {
  service();
  while (vga_.crtc().start_address() != display_.latched_start()) wait_for_next_frame();
  // A page that came up a whole frame or more after its time was late (the program was slow, or it
  // waited for a key): the schedule starts again from it rather than catching up in a rush.
  const Nanoseconds came_up = display_.latched_since();
  if (came_up < page_due_ || came_up - page_due_ >= Display::frame_start(1)) page_due_ = came_up;
  page_due_ += flip_interval_;
  // Let the change through during the frame before the one that should show it.
  const uint64_t showing = Display::first_frame_from(page_due_);
  if (showing > 0) wait_until(Display::frame_start(showing - 1));
}

void Machine::service() {
  std::vector<Frame>* pictures = host_ && demand_.every_frame ? &pending_.pictures : nullptr;
  pending_.frames_started += display_.catch_up(clock_->now(), pictures);
  if (termination_requested_) throw ProgramTerminated{};
}

void Machine::host_turn(WaitReason reason, Nanoseconds until) {
  if (in_turn_) return;  // the host called back into a wait: its own turn is still running
  const int handed_beeps = pending_.beeps, handed_keyboard_beeps = pending_.keyboard_beeps;
  if (host_) {
    pending_.reason = reason;
    pending_.now = clock_->now();
    pending_.until = until;
    pending_.idle_wait = 0;
    in_turn_ = true;
    try {
      host_->take_turn(*this, pending_);
    } catch (...) {
      in_turn_ = false;
      throw;
    }
    in_turn_ = false;
  }
  pending_.frames_started = 0;
  pending_.pictures.clear();
  // A beep of a key the host typed during its turn is heard at the next one.
  pending_.beeps -= handed_beeps;
  pending_.keyboard_beeps -= handed_keyboard_beeps;
  pending_.console.clear();
  pending_.errors.clear();
  if (termination_requested_) throw ProgramTerminated{};
}

// Time passes a frame at a time, and the host has its turn at each frame start on the way.
void Machine::wait_until(Nanoseconds time) {
  service();
  host_turn(WaitReason::kTime, time);
  while (clock_->now() < time) {
    clock_->wait_until(std::min(time, display_.next_frame_time()));
    service();
    host_turn(WaitReason::kTime, time);
  }
}

void Machine::wait_for_next_frame() { wait_until(display_.next_frame_time()); }

std::string Machine::read_key_text() {
  service();
  if (keyboard_.empty()) {
    host_turn(WaitReason::kKeyboard, clock_->now());
    const Nanoseconds idle_wait = pending_.idle_wait;
    if (keyboard_.empty()) {
      clock_->spend(kIdleKeyboardPollCost);
      if (idle_wait > 0) wait_until(clock_->now() + idle_wait);
    }
  }
  const auto key = keyboard_.pop();
  return key ? Keyboard::key_text(*key) : std::string();
}

bool Machine::type_key(uint16_t keystroke) {
  if (keyboard_.push(keystroke)) return true;
  ++pending_.beeps;
  ++pending_.keyboard_beeps;
  return false;
}

void Machine::console_output(std::string_view bytes) {
  pending_.console += bytes;
  host_turn(WaitReason::kConsole, clock_->now());
}

void Machine::error_output(std::string_view bytes) {
  pending_.errors += bytes;
  host_turn(WaitReason::kConsole, clock_->now());
}

Frame Machine::picture() const {
  Frame frame;
  display_.render(frame);
  return frame;
}

std::optional<Frame> Machine::last_graphics_picture() const {
  if (display_.graphics()) return picture();
  return left_graphics_;
}

// Called before the registers are set for the new mode, while the old picture can still be rendered.
void Machine::set_video_mode(uint8_t mode) {
  const bool graphics = mode == 0x13;
  if (display_.graphics() && !graphics && demand_.last_before_text_mode) left_graphics_ = picture();
  video_mode_ = mode;
  display_.set_graphics(graphics);
}

void Machine::int10(Registers& regs) { bios_video(*this, regs); }

void Machine::int21(Registers& regs) { dos_->call(regs); }

}  // namespace pc
