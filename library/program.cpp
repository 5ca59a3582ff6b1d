// The current program.
#include "library/program.h"

#include <stdexcept>

namespace lib {

namespace {
// Tracks the running Program per thread; constructors save the previous pointer and destructors
// restore it, so nested ones must end innermost first.
thread_local Program* current = nullptr;
}

Program::Program(pc::MachineConfig config) : machine(std::move(config)), previous_(current) { current = this; }

Program::~Program() { current = previous_; }

Program& program() {
  if (!current) throw std::logic_error("a library routine was called with no program running");
  return *current;
}

}  // namespace lib
