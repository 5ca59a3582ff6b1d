// DOS services (interrupt 0x21) of the modelled PC.
#pragma once
#include <cstdint>
#include <filesystem>

#include "platform/registers.h"

namespace pc {

class Machine;

class Dos {
 public:
  static constexpr uint16_t kPspSegment = 0x0800;

  Dos(Machine& machine, std::filesystem::path drive_c);
  // One service call by register convention; failures set the carry flag with the DOS error code in AX.
  void call(Registers& regs);

 private:
  void console_output(uint8_t character);

  Machine& machine_;
  std::filesystem::path drive_c_;
};

}  // namespace pc
