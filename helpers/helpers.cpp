// The keyboard and the picture on screen, as a program of its own asks for them.
#include "helpers/helpers.h"

#include "runtime/program.h"

namespace lib {

std::string read_key() { return machine().read_key_text(); }

void wait_frames(uint32_t frames) {
  for (uint32_t f = 0; f < frames; ++f) machine().wait_for_next_frame();
}

pc::Frame shown_picture() {
  pc::Machine& pc = machine();
  pc.wait_for_next_frame();
  return pc.picture();
}

}  // namespace lib
