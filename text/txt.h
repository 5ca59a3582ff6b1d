// The text renderer: strings of one-byte Latin and two-byte Johab and symbol characters drawn on
// the draw page, transparent, through the clip window and the ColourWord rule.
#pragma once

#include <cstdint>

#include "runtime/kinds.h"
#include "text/font_store.h"

namespace lib {

// Draws the TextArg at `text` (a 16-bit length, then a 16-bit pointer into its own segment) with its
// first cell's top-left pixel at (x, y): bytes below 0x80 take 8-pixel cells, two-byte codes 16-pixel
// cells, cells 16 rows high. Set glyph bits get ColourWord `colour`, clear bits are left alone; clipped.
// A lead byte in the last position leaves its cell empty. Leaves Map Mask on the last plotted pixel's plane.
void TxtPrint(int16_t x, int16_t y, ColourWord colour, FarBuffer text);
// Draws character `code` (byte, Johab or 0xD4 symbol) in the cell at the text cursor, in the colour of the
// current string; the cursor does not move. Codes without a glyph draw nothing.
void TxtPutChar(uint16_t code);
// ScrPlot(x, y) with the ColourWord of the current string; clipped.
void TxtPlot(int16_t x, int16_t y);

// Ours: TxtPutChar from a font store of the caller's (the built-in one is kFontStore).
void put_char_from(const FontStore& font, uint16_t code);

constexpr int16_t kNarrowCell = 8;
constexpr int16_t kWideCell = 16;
constexpr int16_t kCellRows = 16;

}  // namespace lib
