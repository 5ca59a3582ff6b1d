// Image blocks (rectangles of pixels in caller memory, row by row, one byte each, no header), filled
// rectangles, lines, rectangle outlines and the count of differing pixels along a line, on the draw page.
// Rectangles are x1, y1, x2, y2 with both corners inclusive; line end points may differ by 16,383 at most.
#pragma once
#include <cstdint>

#include "runtime/kinds.h"

namespace lib {

// Stores width * height bytes from `source` at (x, y), row by row; not clipped (a row past x = 319 runs
// on into the next line), 255 stored too. A width or height of 0 or less draws nothing.
// Leaves the Map Mask as its last pixel set it.
void ScrPutBlock(int16_t x, int16_t y, FarBuffer source, int16_t width, int16_t height);
// Copies the pixels of x1..x2 by y1..y2 to `destination`, row by row: (x2 - x1 + 1) * (y2 - y1 + 1) bytes,
// and at least the pixel (x1, y1). Not clipped. Leaves Read Map Select on the last pixel's plane.
void ScrGetBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, FarBuffer destination);
// Applies ColourWord `colour` to every pixel of the rectangle through ScrPlot; clipped. The corners are
// not reordered: x2 < x1 paints column x1 only, y2 < y1 row y1 only.
void ScrFillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourWord colour);
// Applies ColourWord `colour` to each point of the line from (x1, y1) to (x2, y2) once, through ScrPlot; clipped.
void ScrLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourWord colour);
// Draws the rectangle's outline with ColourWord `colour` through ScrPlot; clipped. Every outline pixel
// ends as after one application (corners get three, which act as one), so an XOR outline is closed.
void ScrBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ColourWord colour);
// Returns how many points of ScrLine(x1, y1, x2, y2) hold a pixel other than `value`; not clipped.
// A value of 256 or more counts every point. Leaves Read Map Select on the last point's plane.
uint16_t ScrLineDiff(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t value);

}  // namespace lib
