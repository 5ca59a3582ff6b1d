// The page's key events as PC keystrokes: what the key at the same place of a US PC keyboard makes.
#include "web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using web::browser_keystroke;
using web::KeyModifiers;

struct KeyCase {
  std::string code, key;
  KeyModifiers modifiers;
  std::optional<uint16_t> keystroke;
};

TEST(BrowserKeys, KeyEventsBecomeTheKeystrokesOfTheKeyAtTheirPlace) {
  const KeyModifiers none, shift{.shift = true}, ctrl{.ctrl = true};
  const KeyCase cases[] = {
      {"Digit6", "6", none, 0x0736},          {"KeyQ", "q", none, 0x1071},
      {"KeyQ", "Q", shift, 0x1051},           {"Digit1", "!", shift, 0x0221},
      {"Space", " ", none, 0x3920},           {"Slash", "/", none, 0x352F},
      // Another layout: the character is the layout's, the scan code the place's.
      {"KeyQ", "a", none, 0x1061},            {"Digit2", "\"", none, 0x0322},
      {"Enter", "Enter", none, 0x1C0D},       {"NumpadEnter", "Enter", none, 0x1C0D},
      {"Escape", "Escape", none, 0x011B},     {"Backspace", "Backspace", none, 0x0E08},
      {"Tab", "Tab", none, 0x0F09},           {"Tab", "Tab", shift, 0x0F00},
      {"ArrowUp", "ArrowUp", none, 0x4800},   {"PageDown", "PageDown", none, 0x5100},
      {"F1", "F1", none, 0x3B00},             {"F10", "F10", none, 0x4400},
      // The keypad types digits with Num Lock on and moves with it off.
      {"Numpad8", "8", none, 0x4838},         {"Numpad8", "ArrowUp", none, 0x4800},
      {"Numpad5", "Clear", none, 0x4C00},     {"NumpadMultiply", "*", none, 0x372A},
      {"KeyC", "c", ctrl, 0x2E03},            {"KeyC", "C", KeyModifiers{.shift = true, .ctrl = true}, 0x2E03},
      // A synthetic event without a place: the US key that types the character.
      {"", "6", none, 0x0736},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(browser_keystroke(c.code, c.key, c.modifiers), c.keystroke) << c.code << " " << c.key;
  }
}

TEST(BrowserKeys, KeysThePcHasNoKeystrokeForTypeNothing) {
  const KeyModifiers none, ctrl{.ctrl = true}, alt{.alt = true};
  const KeyCase cases[] = {
      {"ShiftLeft", "Shift", none, {}},  {"F11", "F11", none, {}},     {"F12", "F12", none, {}},
      {"KeyE", "é", none, {}},           {"", "", none, {}},           {"KeyX", "x", alt, {}},
      {"Enter", "Enter", alt, {}},       {"Digit1", "1", ctrl, {}},    {"", "Unidentified", none, {}},
      {"MetaLeft", "Meta", none, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(browser_keystroke(c.code, c.key, c.modifiers), std::nullopt) << c.code << " " << c.key;
  }
}

}  // namespace
