// A 3 by 5 pixel font for the names under the pictures of a contact sheet.
#pragma once

#include <functional>
#include <string_view>

namespace tools {

inline constexpr int kLabelGlyphWidth = 3, kLabelGlyphHeight = 5, kLabelAdvance = 4;

// Calls plot(x, y) for every set pixel of the text drawn with its top left corner at (x, y).
// Letters are shown as capitals; a character the font lacks is shown as a question mark.
void draw_label(std::string_view text, int x, int y, const std::function<void(int, int)>& plot);

}  // namespace tools
