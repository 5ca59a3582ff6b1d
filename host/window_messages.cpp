// The messages' boxes, drawn from the font store's Latin glyphs.
#include "host/window_messages.h"

#include <algorithm>

#include "text/font_store.h"

namespace host {

namespace {

// Builds a message as a small ARGB picture, one pixel a font pixel, and works out how large and
// where it goes over the PC's picture. The picture's height gives a scale, the scale gives the
// columns that fit, and those columns bound the lines when the box is built. The box does not hold
// its scale, so the caller must pass the same one when asking for its rectangle.
std::string fitted(const std::string& line, int columns) {
  if (columns <= 0) return {};
  if (static_cast<int>(line.size()) <= columns) return line;
  // Too narrow for the dots and a character, so the last characters stand alone. Above that, 10
  // columns show the dots and the last 7 characters.
  if (columns <= 3) return line.substr(line.size() - static_cast<size_t>(columns));
  return "..." + line.substr(line.size() - static_cast<size_t>(columns - 3));
}

void draw_glyph(MessageBox& box, int left, int top, char character) {
  const auto byte = static_cast<uint8_t>(character);
  const uint8_t code = byte >= 0x20 && byte <= 0x7E ? byte : '?';
  const auto glyph = lib::latin_glyph(lib::kFontStore, code);
  for (int row = 0; row < kGlyphHeight; ++row) {
    for (int column = 0; column < kGlyphWidth; ++column) {
      // The top bit is the leftmost pixel; clear bits leave the ground that message_box filled in.
      if (glyph[static_cast<size_t>(row)] & (0x80 >> column)) {
        box.argb[static_cast<size_t>(top + row) * box.width + left + column] = kMessageInk;
      }
    }
  }
}

}  // namespace

MessageBox message_box(const std::vector<std::string>& lines, int columns) {
  std::vector<std::string> shown;
  size_t widest = 0;
  for (const std::string& line : lines) {
    shown.push_back(fitted(line, columns));
    widest = std::max(widest, shown.back().size());
  }
  MessageBox box;
  box.width = static_cast<int>(widest) * kGlyphWidth + 2 * kMessagePadding;
  box.height = static_cast<int>(shown.size()) * kGlyphHeight + 2 * kMessagePadding;
  box.argb.assign(static_cast<size_t>(box.width) * box.height, kMessageGround);
  for (size_t line = 0; line < shown.size(); ++line) {
    for (size_t i = 0; i < shown[line].size(); ++i) {
      draw_glyph(box, kMessagePadding + static_cast<int>(i) * kGlyphWidth,
                 kMessagePadding + static_cast<int>(line) * kGlyphHeight, shown[line][i]);
    }
  }
  return box;
}

// Whole division: 999 rows give 1 and 1200 give 2. The max keeps a picture below 500 rows from a
// scale of 0, by which message_columns divides.
int message_scale(int picture_height) { return std::max(1, picture_height / 500); }

int message_columns(const PictureRect& picture, int scale) {
  // The box and a margin of its padding on either side stay inside the picture.
  return std::max(0, (picture.width / scale - 4 * kMessagePadding) / kGlyphWidth);
}

PictureRect message_rect(const PictureRect& picture, const MessageBox& box, int scale, MessagePlace place) {
  const int width = box.width * scale, height = box.height * scale;
  if (place == MessagePlace::kMiddle) {
    return {picture.x + (picture.width - width) / 2, picture.y + (picture.height - height) / 2, width, height};
  }
  const int margin = kMessagePadding * scale;
  return {picture.x + margin, picture.y + picture.height - margin - height, width, height};
}

}  // namespace host
