// The string walk, the per-character step and the plot step of the text renderer.
#include "text/txt.h"

#include <bit>
#include <optional>
#include <span>
#include <vector>

#include "platform/per_thread.h"
#include "runtime/program.h"
#include "runtime/vga_ports.h"
#include "text/txt_paths.h"
#include "video/plot_target.h"
#include "video/scr.h"

namespace lib {

namespace {

// The plots of one TxtPrint or TxtPutChar. Where CPU writes store their own bytes, the pixels are
// gathered and stored in one pass through the platform's plot door, which leaves the planes and the
// latches as a ScrPlot of each would; the last pixel's Read Map Select and Map Mask are then written as
// its ScrPlot writes them. Elsewhere (chain-4, write mode 1), and on the per-pixel path, each is a ScrPlot.
class Plotter {
 public:
  explicit Plotter(RowPath path)
      : scr_(program().scr),
        gathering_(path == RowPath::kBulk && program().machine.vga().cpu_writes_store_bytes()),
        pixels_(gathered()) {
    pixels_.clear();
  }
  void plot(int16_t x, int16_t y) {
    if (!gathering_) return TxtPlot(x, y);
    if (const std::optional<pc::PlanePixel> target = plot_target(scr_, x, y)) pixels_.push_back(*target);
  }
  void finish() {
    std::vector<pc::PlanePixel>& pixels = pixels_;
    if (!gathering_ || pixels.empty()) return;
    Program& p = program();
    const uint16_t colour = p.txt.colour;
    p.machine.vga().plot_pixels(pixels, static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour & 0xFF));
    set_read_map(p.machine, pixels.back().plane);
    set_map_mask(p.machine, static_cast<uint8_t>(1u << pixels.back().plane));
  }

 private:
  // Kept from call to call, so that a line of text takes no new storage.
  static std::vector<pc::PlanePixel>& gathered() {
    KORVATH_PER_THREAD std::vector<pc::PlanePixel> pixels = [] {
      std::vector<pc::PlanePixel> room;
      room.reserve(4096);  // a line of forty characters
      return room;
    }();
    return pixels;
  }
  const ScrState& scr_;  // no plot changes the page or the clip window
  bool gathering_;
  std::vector<pc::PlanePixel>& pixels_;
};

// Every bit is tested and plotted on its own, row by row, left to right: under an XOR colour a
// pixel set in two components of one syllable is flipped twice.
void draw_narrow(std::span<const uint8_t, kLatinGlyphBytes> glyph, Plotter& plotter) {
  const TxtState& t = program().txt;
  for (int r = 0; r < kCellRows; ++r) {
    for (unsigned bits = glyph[static_cast<size_t>(r)]; bits != 0;) {
      const int c = std::countl_zero(static_cast<uint8_t>(bits));
      plotter.plot(static_cast<int16_t>(t.cursor_x + c), static_cast<int16_t>(t.top_y + r));
      bits &= ~(0x80u >> c);
    }
  }
}

void draw_wide(std::span<const uint8_t, kWideGlyphBytes> glyph, Plotter& plotter) {
  const TxtState& t = program().txt;
  for (int r = 0; r < kCellRows; ++r) {
    unsigned bits = unsigned(glyph[static_cast<size_t>(2 * r)]) << 8 | glyph[static_cast<size_t>(2 * r + 1)];
    while (bits != 0) {
      const int c = std::countl_zero(static_cast<uint16_t>(bits));
      plotter.plot(static_cast<int16_t>(t.cursor_x + c), static_cast<int16_t>(t.top_y + r));
      bits &= ~(0x8000u >> c);
    }
  }
}

// Control bytes 0x00 to 0x1F and 0x7F have no glyph: their cell stays empty.
bool has_latin_glyph(uint16_t code) { return code >= 0x21 && code <= 0x7E; }

void draw_char(const FontStore& font, uint16_t code, Plotter& plotter) {
  if (code < 0x80) {
    if (has_latin_glyph(code)) draw_narrow(latin_glyph(font, static_cast<uint8_t>(code)), plotter);
    return;
  }
  const uint8_t lead = static_cast<uint8_t>(code >> 8);
  const uint8_t trail = static_cast<uint8_t>(code & 0xFF);
  if (lead == kSymbolLead) {
    if (trail >= 0x80) draw_wide(symbol_glyph(font, trail), plotter);
    return;
  }
  const JamoSelection parts = select_components(font, code);
  for (const auto& part : {parts.initial, parts.medial, parts.final}) {
    if (part) draw_wide(jamo_glyph(font, *part), plotter);
  }
}

}  // namespace

void put_char_from(const FontStore& font, uint16_t code) {
  Plotter plotter(RowPath::kBulk);
  draw_char(font, code, plotter);
  plotter.finish();
}

void TxtPutChar(uint16_t code) { put_char_from(kFontStore, code); }

void TxtPlot(int16_t x, int16_t y) { ScrPlot(x, y, program().txt.colour); }

void TxtPrint(int16_t x, int16_t y, uint16_t colour, pc::FarBuffer text) { print_text_by(x, y, colour, text, RowPath::kBulk); }

void print_text_by(int16_t x, int16_t y, uint16_t colour, pc::FarBuffer text, RowPath path) {
  Program& p = program();
  Plotter plotter(path);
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
      draw_char(kFontStore, b, plotter);
      p.txt.cursor_x = static_cast<int16_t>(static_cast<uint16_t>(p.txt.cursor_x) + kNarrowCell);
      position += 1;
      continue;
    }
    if (position < length) {
      const uint8_t trail = byte_at(static_cast<uint16_t>(position + 1));
      draw_char(kFontStore, static_cast<uint16_t>(b << 8 | trail), plotter);
    }
    p.txt.cursor_x = static_cast<int16_t>(static_cast<uint16_t>(p.txt.cursor_x) + kWideCell);
    position += 2;
  }
  plotter.finish();
}

}  // namespace lib
