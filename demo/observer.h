// What the driver tells whoever watches a run (a trace, a test): the keys it reads and the frames it shows.
#pragma once
#include <cstdint>
#include <string_view>

namespace demo {

class Observer {
 public:
  virtual ~Observer() = default;
  // A key text that the key loop read (never the empty one).
  virtual void on_key(std::string_view) {}
  // ShowFrame finished: the frame file and position, and the pages after its flip.
  virtual void on_show_frame(std::string_view, int16_t, int16_t, uint16_t, uint16_t) {}
};

}  // namespace demo
