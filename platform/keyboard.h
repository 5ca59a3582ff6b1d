// The BIOS keyboard type-ahead buffer: 16 slots, one always free, so 15 keystrokes wait at most.
// A keystroke is the scan code in the high byte and the character in the low byte (0 for extended keys).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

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

  // False when the buffer is full: the key is dropped (the BIOS beeps).
  bool push(uint16_t keystroke);
  std::optional<uint16_t> pop();
  bool empty() const { return head_ == tail_; }

  // The key text of a keystroke: one character, or a character of code 0 and the scan code.
  static std::string key_text(uint16_t keystroke);

 private:
  static constexpr int kSlots = kCapacity + 1;
  std::array<uint16_t, kSlots> slots_{};
  int head_ = 0, tail_ = 0;
};

}  // namespace pc
