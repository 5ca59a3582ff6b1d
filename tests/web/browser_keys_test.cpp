// The page's key events as PC keystrokes: the same keystrokes a US PC keyboard makes.
#include "web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using web::browser_keystroke;
using web::KeyModifiers;

struct KeyCase {
  std::string key;
  KeyModifiers modifiers;
  std::optional<uint16_t> keystroke;
};

TEST(BrowserKeys, KeyEventsBecomeTheKeystrokesOfAUsKeyboard) {
  const KeyModifiers none, shift{.shift = true}, ctrl{.ctrl = true};
  const KeyCase cases[] = {
      {"6", none, 0x0736},           {"q", none, 0x1071},          {"Q", shift, 0x1051},
      {"!", shift, 0x0221},          {" ", none, 0x3920},          {"/", none, 0x352F},
      {"Enter", none, 0x1C0D},       {"Escape", none, 0x011B},     {"Backspace", none, 0x0E08},
      {"Tab", none, 0x0F09},         {"Tab", shift, 0x0F00},       {"ArrowUp", none, 0x4800},
      {"ArrowLeft", none, 0x4B00},   {"PageDown", none, 0x5100},   {"Delete", none, 0x5300},
      {"Clear", none, 0x4C00},       {"F1", none, 0x3B00},         {"F10", none, 0x4400},
      {"c", ctrl, 0x2E03},           {"C", KeyModifiers{.shift = true, .ctrl = true}, 0x2E03},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(browser_keystroke(c.key, c.modifiers), c.keystroke) << c.key;
  }
}

TEST(BrowserKeys, KeysThePcHasNoKeystrokeForTypeNothing) {
  const KeyModifiers none, ctrl{.ctrl = true}, alt{.alt = true};
  for (const auto& [key, modifiers] : {std::pair<std::string, KeyModifiers>{"Shift", none}, {"F11", none},
                                       {"F12", none}, {"F0", none}, {"F1x", none}, {"é", none},
                                       {"", none}, {"x", alt}, {"Enter", alt}, {"1", ctrl}, {"Unidentified", none}}) {
    EXPECT_EQ(browser_keystroke(key, modifiers), std::nullopt) << key;
  }
}

}  // namespace
