// The modelled PC: memory, VGA, display timeline, keyboard, BIOS and DOS, and the clock they share.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/far_buffer.h"
#include "platform/host_seam.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/program_memory.h"
#include "platform/registers.h"
#include "platform/vga.h"

namespace pc {

enum class TimeSource { kVirtual, kWallClock };
enum class VgaModes { kAll, kNoMode13 };

struct MachineConfig {
  TimeSource time = TimeSource::kVirtual;
  // How long each newly shown page stays on screen at least before the next change of start address
  // is let through; 0 holds it only until it has been displayed once.
  Nanoseconds flip_interval = 100'000'000;
  uint32_t far_heap_paragraphs = FarHeap::kEndSegment - FarHeap::kFirstSegment;
  VgaModes vga_modes = VgaModes::kAll;
  // The host directory that is drive C:, the current drive; empty means the host's current directory.
  std::filesystem::path drive_c;
};

// Thrown out of the program when the host ends it (the window closed, the key script used up).
struct ProgramTerminated {};

class Machine {
 public:
  static constexpr uint8_t kStartupVideoMode = 0x03;
  static constexpr Nanoseconds kPortReadCost = 1'000;
  static constexpr Nanoseconds kIdleKeyboardPollCost = 10'000;

  explicit Machine(MachineConfig config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  Memory& memory() { return memory_; }
  Vga& vga() { return vga_; }
  Display& display() { return display_; }
  Keyboard& keyboard() { return keyboard_; }
  Clock& clock() { return *clock_; }
  DataSegment& data() { return data_; }
  FarHeap& far_heap() { return far_heap_; }
  Dos& dos() { return *dos_; }
  const MachineConfig& config() const { return config_; }

  void out8(uint16_t port, uint8_t value);
  uint8_t in8(uint16_t port);

  void int10(Registers& regs);  // BIOS video
  void int16(Registers& regs);  // BIOS keyboard
  void int21(Registers& regs);  // DOS

  // The program's read of one key without waiting: empty, one character, or code 0 and the scan code.
  std::string read_key_text();
  // A key typed by the user; a full buffer drops it with a beep. Returns false when dropped.
  bool type_key(uint16_t keystroke);
  void beep();

  uint8_t video_mode() const { return video_mode_; }
  void set_video_mode(uint8_t mode);

  void set_host(HostSeam* host) { host_ = host; }
  HostSeam* host() const { return host_; }
  // Ends the program at its next contact with the PC (ProgramTerminated).
  void request_termination() { termination_requested_ = true; }
  bool termination_requested() const { return termination_requested_; }
  // After the program has been ended, the PC runs on for whatever the host still does with it.
  void clear_termination() { termination_requested_ = false; }

  // Holds a change of what the display shows (a new start address, a mode set) until the picture
  // shown now has been displayed for the flip interval.
  void hold_for_pacing();
  // Lets PC time run on to the given time, starting every frame on the way.
  void wait_until(Nanoseconds time);
  // Lets PC time run on to the start of the next frame: whatever is pending has then been displayed.
  void wait_for_next_frame();

 private:
  void service();
  bool writes_start_address(uint16_t port, uint8_t value) const;

  MachineConfig config_;
  std::unique_ptr<Clock> clock_;
  Vga vga_;
  Memory memory_;
  Display display_;
  Keyboard keyboard_;
  DataSegment data_;
  FarHeap far_heap_;
  std::unique_ptr<Dos> dos_;
  HostSeam* host_ = nullptr;
  uint8_t video_mode_ = kStartupVideoMode;
  bool termination_requested_ = false;
};

}  // namespace pc
