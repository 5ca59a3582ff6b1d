// Port dispatch, the keyboard read, pacing of page changes and the passage of PC time.
#include "platform/machine.h"

#include <algorithm>

#include "platform/bios.h"
#include "platform/bios_data_area.h"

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
      keyboard_(memory_),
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

namespace {
constexpr uint16_t kKeyboardData = 0x60, kKeyboardStatus = 0x64;
bool is_timer_port(uint16_t port) { return port >= ports::kTimerChannel0 && port <= ports::kTimerControl; }
}  // namespace

void Machine::out8(uint16_t port, uint8_t value) {
  if (is_timer_port(port)) {
    service();
    timer_.write(port, value, clock_->now());
    speaker_.timer_written(clock_->now());
    return;
  }
  if (port == ports::kSystemControlB) {
    service();
    speaker_.write_port_b(value, clock_->now());
    return;
  }
  if (port == kKeyboardData || port == kKeyboardStatus) return;  // commands to the keyboard are not modelled
  if (writes_start_address(port, value)) hold_for_pacing();
  vga_.write_port(port, value);
}

void Machine::poll_port(WaitReason reason) {
  clock_->spend(kPortReadCost);
  service();
  if (pending_.frames_started > 0) host_turn(reason, clock_->now());
}

// A program polling the display status is waiting for the beam, one polling the timer for time, one
// polling the keyboard controller for a key.
uint8_t Machine::in8(uint16_t port) {
  if (port == ports::kInputStatus1) {
    poll_port(WaitReason::kRetrace);
    return display_.input_status1(clock_->now());
  }
  if (is_timer_port(port)) {
    poll_port(WaitReason::kTime);
    return timer_.read(port, clock_->now());
  }
  if (port == ports::kSystemControlB) {
    poll_port(WaitReason::kTime);
    return speaker_.read_port_b(clock_->now());
  }
  if (port == kKeyboardData || port == kKeyboardStatus) {
    poll_port(WaitReason::kKeyboard);
    return port == kKeyboardData ? keyboard_.data_port() : Keyboard::kStatusPort;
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
  page_due_ = next_page_due();
  if (const auto release = release_time(page_due_)) wait_until(*release);
}

// A page that came up a whole frame or more after its time was late (the program was slow, or it
// waited for a key): the schedule starts again from it rather than catching up in a rush.
Nanoseconds Machine::next_page_due() const {
  const Nanoseconds came_up = display_.latched_since();
  const Nanoseconds due = came_up < page_due_ || came_up - page_due_ >= Display::frame_start(1) ? came_up : page_due_;
  return due + flip_interval_;
}

// Let the change through during the frame before the one that should show it.
std::optional<Nanoseconds> Machine::release_time(Nanoseconds due) {
  const uint64_t showing = Display::first_frame_from(due);
  if (showing == 0) return std::nullopt;
  return Display::frame_start(showing - 1);
}

std::optional<Nanoseconds> Machine::pacing_release_time() const { return release_time(next_page_due()); }

void Machine::service() {
  std::vector<Frame>* pictures = host_ && demand_.every_frame ? &pending_.pictures : nullptr;
  const Nanoseconds now = clock_->now();
  pending_.frames_started += display_.catch_up(now, pictures);
  speaker_.catch_up(now);
  count_bios_ticks();
  if (termination_requested_) throw ProgramTerminated{};
}

// As the BIOS's timer interrupt does: each tick adds one to its count of the day, which goes back to 0
// at midnight and sets the midnight flag. A program may have written the count; the ticks add to that.
void Machine::count_bios_ticks() {
  const uint64_t ticks = timer_.ticks_at(clock_->now());
  if (ticks == counted_ticks_) return;
  uint64_t count = memory_.read32(bios_data::kTimerTicks) + (ticks - counted_ticks_);
  counted_ticks_ = ticks;
  if (count >= bios_data::kTicksPerDay) {
    count %= bios_data::kTicksPerDay;
    memory_.write8(bios_data::kMidnightFlag, 1);
  }
  memory_.write16(bios_data::kTimerTicks, static_cast<uint16_t>(count & 0xFFFF));
  memory_.write16(bios_data::kTimerTicks.advanced(2), static_cast<uint16_t>(count >> 16));
}

uint64_t Machine::timer_ticks() {
  service();
  return timer_.ticks_at(clock_->now());
}

uint64_t Machine::frames_started() {
  service();
  return display_.frames_started();
}

uint32_t Machine::bios_ticks_of_day() {
  service();
  return memory_.read32(bios_data::kTimerTicks);
}

void Machine::queue_notes(std::span<const SpeakerNote> notes) {
  service();
  speaker_.queue(notes, clock_->now());
}

void Machine::clear_notes() {
  service();
  speaker_.clear_queue(clock_->now());
}

void Machine::beep() {
  ++pending_.beeps;
  speaker_.bell(clock_->now());
}

void Machine::host_turn(WaitReason reason, Nanoseconds until) {
  if (in_turn_) return;  // the host called back into a wait: its own turn is still running
  const int handed_beeps = pending_.beeps, handed_keyboard_beeps = pending_.keyboard_beeps;
  const size_t handed_changes = pending_.speaker.size();
  if (host_) {
    pending_.reason = reason;
    pending_.now = clock_->now();
    pending_.until = until;
    pending_.idle_wait = 0;
    pending_.again = false;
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
  pending_.speaker.erase(pending_.speaker.begin(), pending_.speaker.begin() + static_cast<ptrdiff_t>(handed_changes));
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
    if (pending_.again) host_turn(WaitReason::kKeyboard, clock_->now());
    const Nanoseconds idle_wait = pending_.idle_wait;
    if (keyboard_.empty()) {
      clock_->spend(kIdleKeyboardPollCost);
      if (idle_wait > 0) wait_until(clock_->now() + idle_wait);
    }
  }
  const auto key = keyboard_.pop();
  return key ? Keyboard::key_text(*key) : std::string();
}

bool Machine::key_down(MakeCode key) {
  service();
  host_turn(WaitReason::kKeyboard, clock_->now());
  const Nanoseconds idle_wait = pending_.idle_wait;
  const bool down = keyboard_.down(key);
  clock_->spend(kPortReadCost);
  if (!down && idle_wait > 0) wait_until(clock_->now() + idle_wait);
  return down;
}

bool Machine::type_key(uint16_t keystroke) {
  if (keyboard_.push(keystroke)) return true;
  ++pending_.keyboard_beeps;
  beep();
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

void Machine::int1a(Registers& regs) { bios_time(*this, regs); }

void Machine::int21(Registers& regs) { dos_->call(regs); }

}  // namespace pc
