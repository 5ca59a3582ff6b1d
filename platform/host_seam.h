// The narrow seam between the modelled PC and whatever shows it: finished frames and beeps go out,
// keys come in (through Machine::type_key) when the program finds its keyboard buffer empty.
#pragma once
#include <array>
#include <cstdint>

#include "platform/clock.h"

namespace pc {

class Machine;

struct Frame {
  static constexpr int kWidth = 320, kHeight = 200;
  std::array<uint8_t, kWidth * kHeight> pixels{};       // palette indices, row by row
  std::array<std::array<uint8_t, 3>, 256> palette{};    // the DAC, 8 bits a component
  uint64_t number = 0;                                  // displayed frames since power-on
  Nanoseconds time = 0;                                 // PC time at the start of the frame
  bool graphics = false;                                // false in text mode, which is shown dark
};

class HostSeam {
 public:
  virtual ~HostSeam() = default;
  // A displayed frame starts (70 a second of PC time).
  virtual void present(const Frame&) {}
  // The PC speaker sounds a short beep.
  virtual void beep() {}
  // The program read its keyboard and found nothing; the host may type keys now, or end the program.
  virtual void keyboard_empty(Machine&) {}
  // A character written to the console, other than the bell.
  virtual void console_output(uint8_t) {}
  // A character the program wrote to its standard error handle.
  virtual void error_output(uint8_t) {}
};

}  // namespace pc
