// Component selection: which glyph of which variant set each field of a two-byte code names.
#include "text/font_store.h"

namespace lib {

namespace {

constexpr uint16_t kGlyphBytes = 32;

// Glyph number n (counted from 1) of the set that begins at `base`.
uint16_t glyph_offset(uint16_t base, uint8_t number) {
  return static_cast<uint16_t>(base + (number - 1) * kGlyphBytes);
}

}  // namespace

JamoSelection select_components(const FontStore& font, uint16_t code) {
  const unsigned i = (code >> 10) & 0x1F;
  const unsigned m = (code >> 5) & 0x1F;
  const unsigned f = code & 0x1F;
  JamoSelection selection;
  // The table sums stay within the base tables: at most 4 + 5 for initials and 1 + 2 for medials.
  if (const uint8_t n = font.InitialGlyph[i]; n != 0) {
    const unsigned set = font.InitialSetByMedial[m] + font.InitialSetByFinal[f];
    selection.initial = glyph_offset(font.InitialSetBase[set], n);
  }
  if (const uint8_t n = font.MedialGlyph[m]; n != 0) {
    const unsigned set = font.MedialSetByInitial[i] + font.MedialSetByFinal[f];
    selection.medial = glyph_offset(font.MedialSetBase[set], n);
  }
  if (const uint8_t n = font.FinalGlyph[f]; n != 0) {
    selection.final = glyph_offset(font.FinalSetBase[m], n);
  }
  return selection;
}

}  // namespace lib
