// The text renderer: strings of one-byte Latin and two-byte Johab and symbol characters drawn on
// the draw page, transparent, through the clip window and the ColourWord rule.
#pragma once

#include <cstdint>

#include "platform/far_buffer.h"
#include "text/font_store.h"

namespace lib {

// `text` is the address of a TextArg: a 16-bit length, then a 16-bit pointer into its own segment.
void TxtPrint(int16_t x, int16_t y, uint16_t colour, pc::FarBuffer text);
// Draws one character in the cell at the text cursor; the cursor does not move.
void TxtPutChar(uint16_t code);
// ScrPlot with the colour of the current string.
void TxtPlot(int16_t x, int16_t y);

// TxtPutChar from a font store of the caller's (the built-in one is kFontStore).
void put_char_from(const FontStore& font, uint16_t code);

constexpr int16_t kNarrowCell = 8;
constexpr int16_t kWideCell = 16;

}  // namespace lib
