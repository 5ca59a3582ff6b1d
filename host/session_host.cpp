// Fan-out of frames, keys and events for one run.
#include "host/session_host.h"

#include <iostream>

namespace host {

namespace {
constexpr pc::Nanoseconds kWindowIdleWait = 2'000'000;
}

SessionHost::SessionHost(Frontend* frontend, std::vector<uint16_t> script, const std::string& trace_path)
    : frontend_(frontend), script_(std::move(script)), trace_(trace_path) {}

void SessionHost::present(const pc::Frame& frame) {
  if (frame.graphics) last_picture_ = frame;
  for (auto& listener : listeners_) listener(frame);
  if (frontend_) {
    frontend_->show(frame);
    if (machine_) frontend_->poll(*machine_);
  }
}

void SessionHost::beep() {
  trace_.bell();
  if (frontend_) frontend_->beep();
}

// The key script types one key each time the program finds its buffer empty, so no key is ever dropped.
void SessionHost::keyboard_empty(pc::Machine& machine) {
  if (frontend_) {
    frontend_->poll(machine);
    if (machine.keyboard().empty() && !machine.termination_requested()) {
      machine.wait_until(machine.clock().now() + kWindowIdleWait);  // an idle window need not spin
    }
    return;
  }
  if (next_key_ < script_.size()) {
    machine.type_key(script_[next_key_++]);
  } else {
    machine.request_termination();
  }
}

namespace {
void put(std::ostream& out, uint8_t character) {
  if (character != '\r') out.put(static_cast<char>(character));  // DOS ends lines with CR LF
}
}  // namespace

void SessionHost::console_output(uint8_t character) { put(std::cout, character); }
void SessionHost::error_output(uint8_t character) { put(std::cerr, character); }

void SessionHost::on_key(std::string_view text) { trace_.key(text); }

void SessionHost::on_show_frame(std::string_view file, int16_t x, int16_t y, uint16_t draw, uint16_t show) {
  trace_.frame(file, x, y, draw, show);
}

std::vector<uint8_t> frame_to_rgb(const pc::Frame& frame) {
  std::vector<uint8_t> rgb;
  rgb.reserve(frame.pixels.size() * 3);
  for (const uint8_t index : frame.pixels) rgb.insert(rgb.end(), frame.palette[index].begin(), frame.palette[index].end());
  return rgb;
}

}  // namespace host
