// The type-ahead buffer and the flags in the BIOS data area, the keys that are down, and key texts.
#include "platform/keyboard.h"

#include <string_view>

#include "platform/bios_data_area.h"
#include "platform/us_keyboard.h"

namespace pc {

namespace {

using namespace bios_data;

// The shift-flag bit a modifier key holds, and the bit of the left or right one alone.
struct Modifier {
  std::string_view place;  // in the US key tables
  uint8_t shift_bit;       // in the shift flags: held, by either key
  FarBuffer own_flags;     // where the key's own bit is
  uint8_t own_bit;
};
constexpr Modifier kModifiers[] = {
    {"ShiftLeft", shift::kLeftShift, kShiftFlags, shift::kLeftShift},
    {"ShiftRight", shift::kRightShift, kShiftFlags, shift::kRightShift},
    {"ControlLeft", shift::kCtrl, kShiftFlags2, 0x01},
    {"ControlRight", shift::kCtrl, kKeyboardFlags3, 0x04},
    {"AltLeft", shift::kAlt, kShiftFlags2, 0x02},
    {"AltRight", shift::kAlt, kKeyboardFlags3, 0x08},
};

// The lock keys and Insert: each press turns its state over; the second flags say it is held.
struct Toggle {
  std::string_view place;
  uint8_t bit;  // the same bit in the shift flags (on) and the second flags (held)
  uint8_t led;  // its light, for the three locks
};
constexpr Toggle kToggles[] = {
    {"ScrollLock", shift::kScrollLock, 0x01},
    {"NumLock", shift::kNumLock, 0x02},
    {"CapsLock", shift::kCapsLock, 0x04},
    {"Insert", shift::kInsert, 0},
    {"Numpad0", shift::kInsert, 0},  // Insert while the keypad moves
};

MakeCode code_at(std::string_view place) { return *us_make_code_named(place); }

constexpr uint8_t kEnhancedKeyboard = 0x10;  // in the third flags
constexpr uint8_t kBreakBit = 0x80;          // a break code is the make code with this bit set

}  // namespace

Keyboard::Keyboard(Memory& memory) : memory_(memory) {
  memory_.write16(kKeyBufferHead, kKeyBufferStart);
  memory_.write16(kKeyBufferTail, kKeyBufferStart);
  memory_.write16(kKeyBufferStartWord, kKeyBufferStart);
  memory_.write16(kKeyBufferEndWord, kKeyBufferEnd);
  memory_.write8(kShiftFlags, 0);
  memory_.write8(kShiftFlags2, 0);
  memory_.write8(kKeyboardFlags3, kEnhancedKeyboard);
  memory_.write8(kKeyboardLeds, 0);
}

// A program may write the pointers; whatever it wrote, the BIOS keeps to its own buffer.
uint16_t Keyboard::buffer_pointer(FarBuffer at) const {
  const uint16_t value = memory_.read16(at);
  const auto slot = static_cast<uint16_t>(((value - kKeyBufferStart) / 2) % kSlots);
  return static_cast<uint16_t>(kKeyBufferStart + 2 * slot);
}

namespace {
uint16_t next_slot(uint16_t pointer) {
  const auto next = static_cast<uint16_t>(pointer + 2);
  return next == bios_data::kKeyBufferEnd ? bios_data::kKeyBufferStart : next;
}
}  // namespace

bool Keyboard::push(uint16_t keystroke) {
  const uint16_t tail = buffer_pointer(kKeyBufferTail);
  const uint16_t next = next_slot(tail);
  if (next == buffer_pointer(kKeyBufferHead)) return false;
  memory_.write16({kSegment, tail}, keystroke);
  memory_.write16(kKeyBufferTail, next);
  return true;
}

std::optional<uint16_t> Keyboard::pop() {
  if (empty()) return std::nullopt;
  const uint16_t head = buffer_pointer(kKeyBufferHead);
  const uint16_t key = memory_.read16({kSegment, head});
  memory_.write16(kKeyBufferHead, next_slot(head));
  return key;
}

bool Keyboard::empty() const { return buffer_pointer(kKeyBufferHead) == buffer_pointer(kKeyBufferTail); }

void Keyboard::press(MakeCode key) {
  const bool repeat = down(key);
  down_[index(key)] = true;
  send(key, false);
  update_flags(key, false, repeat);
}

void Keyboard::release(MakeCode key) {
  down_[index(key)] = false;
  send(key, true);
  update_flags(key, true, false);
}

void Keyboard::release_all() {
  for (size_t i = 0; i < down_.size(); ++i) {
    if (down_[i]) release({static_cast<uint8_t>(i & 0x7F), i >= 0x80});
  }
}

uint8_t Keyboard::shift_flags() const { return memory_.read8(kShiftFlags); }

void Keyboard::send(MakeCode key, bool up) {
  last_byte_ = static_cast<uint8_t>((key.scan & 0x7F) | (up ? kBreakBit : 0));
}

void Keyboard::set_bits(FarBuffer at, uint8_t bits, bool on) {
  const uint8_t old = memory_.read8(at);
  memory_.write8(at, static_cast<uint8_t>(on ? old | bits : old & ~bits));
}

// What the BIOS's keyboard interrupt keeps of a make or break code: the modifiers held, and the locks
// and Insert turned over on each new press (not on the keyboard's repeats).
void Keyboard::update_flags(MakeCode key, bool up, bool repeat) {
  for (const Modifier& modifier : kModifiers) {
    if (code_at(modifier.place) != key) continue;
    set_bits(modifier.own_flags, modifier.own_bit, !up);
    bool held = false;
    for (const Modifier& other : kModifiers) {
      held = held || (other.shift_bit == modifier.shift_bit && down(code_at(other.place)));
    }
    set_bits(kShiftFlags, modifier.shift_bit, held);
    return;
  }
  for (const Toggle& toggle : kToggles) {
    if (code_at(toggle.place) != key) continue;
    // The keypad's 0 is Insert only while it does not type a digit (Num Lock off, or on with Shift).
    if (toggle.place == "Numpad0") {
      const uint8_t flags = shift_flags();
      const bool digit = ((flags & shift::kNumLock) != 0) != ((flags & (shift::kLeftShift | shift::kRightShift)) != 0);
      if (digit) return;
    }
    set_bits(kShiftFlags2, toggle.bit, !up);
    if (up || repeat) return;
    set_bits(kShiftFlags, toggle.bit, (shift_flags() & toggle.bit) == 0);
    if (toggle.led) set_bits(kKeyboardLeds, toggle.led, (shift_flags() & toggle.bit) != 0);
    return;
  }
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
