// A running program: its PC and the state of every library module, owned together so that a fresh
// program (in a test, in the demo) starts from the initial values and shares nothing with any other.
#pragma once
#include "platform/machine.h"
#include "runtime/state.h"

namespace lib {

class Program {
 public:
  // Becomes the current program until it is destroyed; programs nest like scopes.
  explicit Program(pc::MachineConfig config = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pc::Machine machine;
  ScrState scr;
  SprState spr;
  LineState line;
  TxtState txt;
  PalState pal;
  ScreenFileState screen_file;
  HelperState helpers;

 private:
  Program* previous_;
};

// The program the library's flat functions work for.
Program& program();
// Its PC.
inline pc::Machine& machine() { return program().machine; }

}  // namespace lib
