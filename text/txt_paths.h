// Ours, not public: TxtPrint by either of its paths, for the test that holds them equal.
#pragma once
#include <cstdint>

#include "runtime/kinds.h"
#include "video/planar_rows.h"

namespace lib {

// kPerPixel makes every ScrPlot's port writes and memory accesses; kBulk (TxtPrint's) leaves the same
// memory and final registers with one pass of stores where it can.
void print_text_by(int16_t x, int16_t y, ColourWord colour, FarBuffer text, RowPath path);

}  // namespace lib
