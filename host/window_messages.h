// Messages over the window's picture (pause, pace, scaling, a screenshot and where it went, the
// recording, the sound, the keys), drawn in the library's own 8 by 16 Latin font: light text on a
// translucent dark box, in a corner of the picture or, for the keys, in its middle. They are the
// window's, never part of the PC's picture or of a screenshot.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture_scaling.h"

namespace host {

// The text at one screen pixel a font pixel, 32 bits a pixel (alpha, red, green, blue from the top).
struct MessageBox {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};

constexpr uint32_t kMessageInk = 0xFFF4E8C8;     // opaque: the text reads the same over any picture
constexpr uint32_t kMessageGround = 0xC0101016;  // three quarters dark: the picture still shows through
constexpr int kMessagePadding = 4;               // font pixels around the text
constexpr int kGlyphWidth = 8, kGlyphHeight = 16;

// Lines of at most `columns` characters: a longer line keeps its end (a file's name) behind "...".
// Characters the font lacks show as '?'.
MessageBox message_box(const std::vector<std::string>& lines, int columns);

// The size of one font pixel on the screen for a picture of this height: 1 below 1000 rows, more above,
// so that a message takes about the same share of any picture.
int message_scale(int picture_height);
// How many characters fit across the picture at that scale.
int message_columns(const PictureRect& picture, int scale);

enum class MessagePlace { kCorner, kMiddle };
// Where a box goes over the picture: the lower left corner, a little in, or the middle.
PictureRect message_rect(const PictureRect& picture, const MessageBox& box, int scale, MessagePlace place);

}  // namespace host
