// What the demo driver reports of a run, written into the run's trace.
#pragma once
#include <cstdint>
#include <string_view>

#include "demo/observer.h"
#include "host/trace_writer.h"

namespace demo {

class TraceObserver final : public Observer {
 public:
  explicit TraceObserver(host::TraceWriter& trace) : trace_(trace) {}
  void on_key(std::string_view text) override { trace_.key(text); }
  void on_show_frame(std::string_view file, int16_t x, int16_t y, uint16_t draw, uint16_t show) override {
    trace_.frame(file, x, y, draw, show);
  }

 private:
  host::TraceWriter& trace_;
};

}  // namespace demo
