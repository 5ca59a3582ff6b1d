// The current program.
#include "runtime/program.h"

#include "support/error.h"
#include "platform/per_thread.h"

namespace lib {

namespace {
// Null while no program exists; the previous_ members link any enclosing programs behind it.
KORVATH_PER_THREAD Program* current = nullptr;
}

// machine is declared, and so built, before screen_file, which takes its block from it.
Program::Program(pc::MachineConfig config)
    : machine(std::move(config)), screen_file{machine.data().allocate(ScreenFileState::kPcxReadBytes)}, previous_(current) {
  current = this;
}

// Nested programs must end in reverse order of construction.
Program::~Program() { current = previous_; }

Program& program() {
  if (!current) throw korvath::Error("a library routine was called with no program running");
  return *current;
}

}  // namespace lib
