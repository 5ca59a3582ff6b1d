// Type-ahead buffer and key texts.
#include "platform/keyboard.h"

#include <string_view>

namespace pc {

bool Keyboard::push(uint16_t keystroke) {
  const int next = (tail_ + 1) % kSlots;
  if (next == head_) return false;
  slots_[tail_] = keystroke;
  tail_ = next;
  return true;
}

std::optional<uint16_t> Keyboard::pop() {
  if (empty()) return std::nullopt;
  const uint16_t key = slots_[head_];
  head_ = (head_ + 1) % kSlots;
  return key;
}

uint16_t character_keystroke(char character) {
  static constexpr std::string_view kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static constexpr std::string_view kShiftedRows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  static constexpr uint8_t kRowStart[] = {0x02, 0x10, 0x1E, 0x2B};
  const auto c = static_cast<uint8_t>(character);
  for (int row = 0; row < 4; ++row) {
    for (std::string_view keys : {kRows[row], kShiftedRows[row]}) {
      const size_t at = keys.find(character);
      if (at != std::string_view::npos) return keystroke(static_cast<uint8_t>(kRowStart[row] + at), c);
    }
  }
  switch (c) {
    case ' ': return keystroke(0x39, c);
    case '\r': return keystroke(0x1C, c);
    case 0x1B: return keystroke(0x01, c);
    case '\b': return keystroke(0x0E, c);
    case '\t': return keystroke(0x0F, c);
    default: return keystroke(0, c);
  }
}

std::string Keyboard::key_text(uint16_t keystroke) {
  const char character = static_cast<char>(keystroke & 0xFF);
  // 0xE0 marks the grey keys of an enhanced keyboard; a plain read reports them like the keypad's.
  if (character == 0 || static_cast<uint8_t>(character) == 0xE0) {
    return std::string{'\0', static_cast<char>(keystroke >> 8)};
  }
  return std::string(1, character);
}

}  // namespace pc
