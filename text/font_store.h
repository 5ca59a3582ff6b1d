// The built-in fonts: Latin, Hangul components and symbols, with the tables that pick a
// syllable's component glyphs. The data is generated from the glyph files when the program is built.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace lib {

// Stored in this order; every 32-entry table is indexed by one 5-bit field of a two-byte code.
struct FontStore {
  std::array<uint8_t, 32> InitialGlyph;
  std::array<uint8_t, 32> InitialSetByMedial;
  std::array<uint8_t, 32> InitialSetByFinal;
  std::array<uint16_t, 10> InitialSetBase;  // byte offsets into JamoBank
  std::array<uint8_t, 32> MedialGlyph;
  std::array<uint8_t, 32> MedialSetByInitial;
  std::array<uint8_t, 32> MedialSetByFinal;
  std::array<uint16_t, 4> MedialSetBase;
  std::array<uint8_t, 32> FinalGlyph;
  std::array<uint16_t, 32> FinalSetBase;   // indexed by the medial field
  std::array<uint8_t, 12224> JamoBank;     // 382 glyphs of 16 by 16 in 18 sets
  std::array<uint8_t, 1520> LatinBank;     // 95 glyphs of 8 by 16 for 0x20 to 0x7E
  std::array<uint8_t, 4096> SymbolBank;    // 128 glyphs of 16 by 16 for trail bytes 0x80 to 0xFF
};

extern const FontStore kFontStore;

// The character each symbol shows, for text converted from Unicode; 0 where none stands for it.
extern const std::array<char32_t, 128> kSymbolUnicode;

constexpr uint8_t kSymbolLead = 0xD4;
constexpr size_t kLatinGlyphBytes = 16;
constexpr size_t kWideGlyphBytes = 32;

// The component glyphs of a two-byte code, as byte offsets into JamoBank; empty where the code's
// field selects glyph number 0. Drawn in the order initial, medial, final.
struct JamoSelection {
  std::optional<uint16_t> initial;
  std::optional<uint16_t> medial;
  std::optional<uint16_t> final;
};

JamoSelection select_components(const FontStore& font, uint16_t code);

inline std::span<const uint8_t, kLatinGlyphBytes> latin_glyph(const FontStore& font, uint8_t byte) {
  return std::span<const uint8_t, kLatinGlyphBytes>(&font.LatinBank[(byte - 0x20u) * kLatinGlyphBytes],
                                                    kLatinGlyphBytes);
}
inline std::span<const uint8_t, kWideGlyphBytes> symbol_glyph(const FontStore& font, uint8_t trail) {
  return std::span<const uint8_t, kWideGlyphBytes>(&font.SymbolBank[(trail - 0x80u) * kWideGlyphBytes],
                                                   kWideGlyphBytes);
}
inline std::span<const uint8_t, kWideGlyphBytes> jamo_glyph(const FontStore& font, uint16_t offset) {
  return std::span<const uint8_t, kWideGlyphBytes>(&font.JamoBank[offset], kWideGlyphBytes);
}

}  // namespace lib
