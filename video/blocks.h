// Image blocks (rectangles of pixels in caller memory, row by row, one byte each, no header), filled
// rectangles, lines, rectangle outlines and the count of differing pixels along a line, on the draw page.
#pragma once
#include <cstdint>

#include "platform/far_buffer.h"

namespace lib {

// Unclipped; every byte is stored, 255 included. A width or height of 0 or less draws nothing.
void ScrPutBlock(int16_t x, int16_t y, pc::FarBuffer source, int16_t width, int16_t height);
// Unclipped; (x2 - x1 + 1) * (y2 - y1 + 1) bytes, and at least the pixel (x1, y1).
void ScrGetBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, pc::FarBuffer destination);
// These three plot through ScrPlot: clipped, and colour is a ColourWord.
void ScrFillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
void ScrLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
void ScrBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
// The points of ScrLine(x1, y1, x2, y2) whose pixel, read unclipped, differs from value.
uint16_t ScrLineDiff(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t value);

}  // namespace lib
