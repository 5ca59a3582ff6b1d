// Type-ahead buffer and key texts.
#include "platform/keyboard.h"

#include "platform/us_keyboard.h"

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
  const UsKey* key = us_key_typing(character);
  return keystroke(key ? key->scan : 0, static_cast<uint8_t>(character));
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
