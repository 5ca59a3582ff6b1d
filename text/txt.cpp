// The string walk, the per-character step and the plot step of the text renderer.
#include "text/txt.h"

#include <span>

#include "runtime/program.h"
#include "video/scr.h"

namespace lib {

namespace {

// Every bit is tested and plotted on its own, row by row, left to right: under an XOR colour a
// pixel set in two components of one syllable is flipped twice.
void draw_narrow(std::span<const uint8_t, kLatinGlyphBytes> glyph) {
  const TxtState& t = program().txt;
  for (int r = 0; r < kCellRows; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (glyph[static_cast<size_t>(r)] & (0x80 >> c)) {
        TxtPlot(static_cast<int16_t>(t.cursor_x + c), static_cast<int16_t>(t.top_y + r));
      }
    }
  }
}

void draw_wide(std::span<const uint8_t, kWideGlyphBytes> glyph) {
  const TxtState& t = program().txt;
  for (int r = 0; r < kCellRows; ++r) {
    const unsigned row = unsigned(glyph[static_cast<size_t>(2 * r)]) << 8 | glyph[static_cast<size_t>(2 * r + 1)];
    for (int c = 0; c < 16; ++c) {
      if (row & (0x8000u >> c)) {
        TxtPlot(static_cast<int16_t>(t.cursor_x + c), static_cast<int16_t>(t.top_y + r));
      }
    }
  }
}

// Control bytes 0x00 to 0x1F and 0x7F have no glyph: their cell stays empty.
bool has_latin_glyph(uint16_t code) { return code >= 0x21 && code <= 0x7E; }

}  // namespace

void put_char_from(const FontStore& font, uint16_t code) {
  if (code < 0x80) {
    if (has_latin_glyph(code)) draw_narrow(latin_glyph(font, static_cast<uint8_t>(code)));
    return;
  }
  const uint8_t lead = static_cast<uint8_t>(code >> 8);
  const uint8_t trail = static_cast<uint8_t>(code & 0xFF);
  if (lead == kSymbolLead) {
    if (trail >= 0x80) draw_wide(symbol_glyph(font, trail));
    return;
  }
  const JamoSelection parts = select_components(font, code);
  for (const auto& part : {parts.initial, parts.medial, parts.final}) {
    if (part) draw_wide(jamo_glyph(font, *part));
  }
}

void TxtPutChar(uint16_t code) { put_char_from(kFontStore, code); }

void TxtPlot(int16_t x, int16_t y) { ScrPlot(x, y, program().txt.colour); }

void TxtPrint(int16_t x, int16_t y, uint16_t colour, pc::FarBuffer text) {
  Program& p = program();
  p.txt = TxtState{x, y, colour};
  pc::Memory& memory = p.machine.memory();
  const uint16_t length = memory.read16(text);
  const pc::FarBuffer bytes{text.segment, memory.read16(text.advanced(2))};
  auto byte_at = [&](uint16_t position) { return memory.read8(bytes.advanced(static_cast<uint16_t>(position - 1))); };

  // Positions count from 1, as in a length-prefixed string; a lead byte in the last position has
  // no trail inside the string, so its cell stays empty and nothing past the end is read.
  uint32_t position = 1;
  while (position <= length) {
    const uint8_t b = byte_at(static_cast<uint16_t>(position));
    if (b < 0x80) {
      TxtPutChar(b);
      p.txt.cursor_x = static_cast<int16_t>(static_cast<uint16_t>(p.txt.cursor_x) + kNarrowCell);
      position += 1;
      continue;
    }
    if (position < length) {
      const uint8_t trail = byte_at(static_cast<uint16_t>(position + 1));
      TxtPutChar(static_cast<uint16_t>(b << 8 | trail));
    }
    p.txt.cursor_x = static_cast<int16_t>(static_cast<uint16_t>(p.txt.cursor_x) + kWideCell);
    position += 2;
  }
}

}  // namespace lib
