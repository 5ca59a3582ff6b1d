// The host side of one run of the demo: frames out to the front-end, the recorder and the screenshot;
// keys in from the front-end or the key script; every event into the trace.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "demo/observer.h"
#include "host/frontend.h"
#include "host/trace_writer.h"
#include "platform/host_seam.h"

namespace host {

class SessionHost final : public pc::HostSeam, public demo::Observer {
 public:
  // Without a front-end the run is headless: keys come from the script, and when it is used up and the
  // program waits for a key, the run ends.
  SessionHost(Frontend* frontend, std::vector<uint16_t> script, const std::string& trace_path);

  void attach(pc::Machine& machine) { machine_ = &machine; }
  // Every displayed frame also goes here (the GIF recorder).
  void add_frame_listener(std::function<void(const pc::Frame&)> listener) {
    listeners_.push_back(std::move(listener));
  }

  void present(const pc::Frame& frame) override;
  void beep() override;
  void keyboard_empty(pc::Machine& machine) override;
  // What the program writes to its console goes to the host's standard output and error.
  void console_output(uint8_t character) override;
  void error_output(uint8_t character) override;
  void on_key(std::string_view text) override;
  void on_show_frame(std::string_view file, int16_t x, int16_t y, uint16_t draw, uint16_t show) override;

  // The last picture shown in graphics mode (after Q the display is back in text mode).
  const std::optional<pc::Frame>& last_picture() const { return last_picture_; }
  void finish(int status) { trace_.end(status); }

 private:
  Frontend* frontend_;
  std::vector<uint16_t> script_;
  size_t next_key_ = 0;
  TraceWriter trace_;
  pc::Machine* machine_ = nullptr;
  std::vector<std::function<void(const pc::Frame&)>> listeners_;
  std::optional<pc::Frame> last_picture_;
};

// The picture of a frame as 320 by 200 RGB bytes.
std::vector<uint8_t> frame_to_rgb(const pc::Frame& frame);

}  // namespace host
