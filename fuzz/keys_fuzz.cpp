// The key script of --keys: any text is either refused with a korvath::Error or becomes at most one
// keystroke a character, each of a key the PC keyboard has; typed into a PC all at once, the keystrokes come out of the BIOS buffer in
// order up to its capacity, and the rest are dropped.
#include <stdexcept>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "host/key_script.h"
#include "support/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<uint16_t> keys;
  try {
    keys = host::key_script_keystrokes(script);
  } catch (const korvath::Error&) {
    return 0;
  }
  fuzzing::check(keys.size() <= script.size(), "more keystrokes than characters");
  for (const uint16_t key : keys) fuzzing::check((key >> 8) != 0, "a keystroke of no key of the PC keyboard");
  lib::Program prog;
  size_t taken = 0;
  for (uint16_t key : keys) taken += prog.machine.type_key(key) ? 1 : 0;
  fuzzing::check(taken == std::min<size_t>(keys.size(), 15), "the key buffer took the wrong number of keys");
  for (size_t k = 0; k < taken; ++k) {
    fuzzing::check(prog.machine.keyboard().pop() == keys[k], "a key came out of the buffer out of order");
  }
  fuzzing::check(prog.machine.keyboard().empty(), "the key buffer held more than was typed");
  return 0;
}
