// The label glyphs, five rows of three pixels each, top row first.
#include "tools/mcstool/label_font.h"

#include <cctype>
#include <map>
#include <string>

namespace tools {
namespace {

// Each glyph is a string of 15 digits read row by row, where '1' is a set pixel. The table is
// built on the first call and shared by all later ones. draw_label looks up each character, passes
// the set pixels to the caller's plot function and moves right; it knows nothing of the picture's
// size, so any clipping is up to plot.
const std::map<char, std::string>& glyphs() {
  static const std::map<char, std::string> table = {
      {'A', "010101111101101"}, {'B', "110101110101110"}, {'C', "011100100100011"}, {'D', "110101101101110"},
      {'E', "111100110100111"}, {'F', "111100110100100"}, {'G', "011100101101011"}, {'H', "101101111101101"},
      {'I', "111010010010111"}, {'J', "001001001101010"}, {'K', "101101110101101"}, {'L', "100100100100111"},
      {'M', "101111111101101"}, {'N', "110101101101101"}, {'O', "010101101101010"}, {'P', "110101110100100"},
      {'Q', "010101101110011"}, {'R', "110101110101101"}, {'S', "011100010001110"}, {'T', "111010010010010"},
      {'U', "101101101101111"}, {'V', "101101101101010"}, {'W', "101101111111101"}, {'X', "101101010101101"},
      {'Y', "101101010010010"}, {'Z', "111001010100111"}, {'0', "111101101101111"}, {'1', "010110010010111"},
      {'2', "110001010100111"}, {'3', "110001010001110"}, {'4', "101101111001001"}, {'5', "111100110001110"},
      {'6', "011100111101111"}, {'7', "111001010010010"}, {'8', "111101111101111"}, {'9', "111101111001110"},
      {'.', "000000000000010"}, {'-', "000000111000000"}, {'_', "000000000000111"}, {' ', "000000000000000"},
      {'?', "110001010000010"},
  };
  return table;
}

}  // namespace

void draw_label(std::string_view text, int x, int y, const std::function<void(int, int)>& plot) {
  for (char c : text) {
    // toupper is undefined for negative values, which a plain char above 127 may have, hence the
    // unsigned cast.
    auto it = glyphs().find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    const std::string& rows = it != glyphs().end() ? it->second : glyphs().at('?');
    for (int row = 0; row < kLabelGlyphHeight; ++row) {
      for (int col = 0; col < kLabelGlyphWidth; ++col) {
        // Row 2, column 1 is digit 2 * 3 + 1 = 7, which is set in 'A' as part of its crossbar.
        if (rows[static_cast<size_t>(row * kLabelGlyphWidth + col)] == '1') plot(x + col, y + row);
      }
    }
    // The advance is one more than the glyph width, leaving a blank column between characters.
    x += kLabelAdvance;
  }
}

}  // namespace tools
