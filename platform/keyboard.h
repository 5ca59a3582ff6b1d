// The keyboard as the PC has it. Keys go down and come up: each sends its make or break code, which the
// program can read from the keyboard controller's data port (0x60), and the BIOS keeps the Shift, Ctrl,
// Alt and lock states in its flags in the BIOS data area; whether any key is down now can be asked.
// Typed keys wait in the BIOS type-ahead buffer, also in the BIOS data area: 16 slots, one always free,
// so 15 keystrokes wait at most. A keystroke is the scan code in the high byte and the character in the
// low byte (0 for extended keys). The host types keystrokes itself (its keyboard layout decides the
// character), so pressing a key here does not type it.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/make_code.h"
#include "platform/memory.h"

namespace pc {

constexpr uint16_t keystroke(uint8_t scan_code, uint8_t character) {
  return static_cast<uint16_t>((scan_code << 8) | character);
}
constexpr uint16_t extended_keystroke(uint8_t scan_code) { return keystroke(scan_code, 0); }
// The keystroke a US keyboard makes for an ASCII character: its key's scan code with the character
// (scan code 0 for characters that no single key types).
uint16_t character_keystroke(char character);

class Keyboard {
 public:
  static constexpr int kCapacity = 15;

  // Sets up the type-ahead buffer and the flags in the BIOS data area: empty, every key up, locks off.
  explicit Keyboard(Memory& memory);

  // False when the buffer is full: the key is dropped (the BIOS beeps).
  bool push(uint16_t keystroke);
  std::optional<uint16_t> pop();
  bool empty() const;

  // A key goes down (again, when it is held and the keyboard repeats it) or comes up.
  void press(MakeCode key);
  void release(MakeCode key);
  // Every key that is down comes up (the window lost the keyboard).
  void release_all();
  bool down(MakeCode key) const { return down_[index(key)]; }
  // The BIOS's shift flags: the bits of bios_data::shift.
  uint8_t shift_flags() const;

  // The keyboard controller's data port: the last byte the keyboard sent (a make or break code; the
  // BIOS has taken it, as its interrupt handler does). Its status port: nothing waiting to be read.
  uint8_t data_port() const { return last_byte_; }
  static constexpr uint8_t kStatusPort = 0x14;  // the system flag and a keyboard that is not locked

  // The key text of a keystroke: one character, or a character of code 0 and the scan code.
  static std::string key_text(uint16_t keystroke);

 private:
  static constexpr int kSlots = kCapacity + 1;
  static size_t index(MakeCode key) { return (key.extended ? 0x80u : 0u) | (key.scan & 0x7Fu); }
  uint16_t buffer_pointer(FarBuffer at) const;
  void send(MakeCode key, bool up);
  void update_flags(MakeCode key, bool up, bool repeat);
  void set_bits(FarBuffer at, uint8_t bits, bool on);

  Memory& memory_;
  std::bitset<256> down_;
  uint8_t last_byte_ = 0;
};

}  // namespace pc
