// Image blocks and the drawing primitives. The block drawer shares the sprite drawer's plane stepping;
// everything else goes pixel by pixel through ScrPlot and ScrPoint.
#include "video/blocks.h"

#include "runtime/program.h"
#include "video/planar_rows.h"
#include "video/scr.h"
#include "video/wrap16.h"

namespace lib {

namespace {

// from, from + 1, ... while the value is still <= to, tested at the end: `from` is always visited, and a
// box of x2 >= x1 gets x2 - x1 + 1 columns. The count runs in plain integers, so it ends on reaching
// `to` even at 32767, where a 16-bit increment would wrap to -32768 and go on outside the box.
template <typename Visit>
void count_up_inclusive(int16_t from, int16_t to, Visit visit) {
  for (int32_t v = from;; ++v) {
    visit(static_cast<int16_t>(v));
    if (v >= to) return;
  }
}

template <typename Visit>
void for_each_in_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Visit visit) {
  count_up_inclusive(y1, y2, [&](int16_t y) { count_up_inclusive(x1, x2, [&](int16_t x) { visit(x, y); }); });
}

// The Bresenham walk: the minor coordinate steps as soon as the error reaches 0, so ties step, and exact
// diagonals run along y. Steps wrap in 16 bits, so the walk reaches its end point whatever the distance.
template <typename Visit>
void walk_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Visit visit) {
  LineState& line = program().line;
  visit(x1, y1);
  line.sx = x2 < x1 ? -1 : 1;
  line.dx = x2 < x1 ? sub16(x1, x2) : sub16(x2, x1);
  line.sy = y2 < y1 ? -1 : 1;
  line.dy = y2 < y1 ? sub16(y1, y2) : sub16(y2, y1);
  int16_t x = x1, y = y1;
  // Steps along the longer axis, the other following by the error term; `major` and `minor` are x and y
  // or y and x.
  const auto walk = [&](int16_t& major, int16_t& minor, int16_t major_step, int16_t minor_step, int16_t major_delta,
                        int16_t minor_delta, int16_t major_end) {
    int16_t e = sub16(0, major_delta);
    do {
      major = add16(major, major_step);
      e = add16(e, mul16(2, minor_delta));
      if (e >= 0) {
        minor = add16(minor, minor_step);
        e = sub16(e, mul16(2, major_delta));
      }
      visit(x, y);
    } while (major != major_end);
  };
  if (line.dx > line.dy) {
    walk(x, y, line.sx, line.sy, line.dx, line.dy, x2);
  } else if (line.dx != 0 || line.dy != 0) {
    walk(y, x, line.sy, line.sx, line.dy, line.dx, y2);
  }
}

}  // namespace

void ScrPutBlock(int16_t x, int16_t y, pc::FarBuffer source, int16_t width, int16_t height) {
  if (width <= 0 || height <= 0) return;
  Program& p = program();
  const uint16_t first_plane = static_cast<uint16_t>(x) & 3u;
  PlanarRows rows;
  rows.source = source;
  rows.address = pixel_address(p.scr.draw_offset, x, y);
  rows.plane = static_cast<uint8_t>(first_plane);
  rows.width = static_cast<uint16_t>(width);
  rows.height = static_cast<uint16_t>(height);
  rows.destination_step = next_line_step(rows.plane, rows.width);
  rows.transparency = Transparency::kStoreEvery;
  draw_planar_rows(p, rows);
}

void ScrGetBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, pc::FarBuffer destination) {
  pc::Memory& memory = program().machine.memory();
  for_each_in_box(x1, y1, x2, y2, [&](int16_t x, int16_t y) {
    memory.write8(destination, static_cast<uint8_t>(ScrPoint(x, y)));
    destination = destination.advanced(1);
  });
}

void ScrFillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  for_each_in_box(x1, y1, x2, y2, [&](int16_t x, int16_t y) { ScrPlot(x, y, colour); });
}

void ScrLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  walk_line(x1, y1, x2, y2, [&](int16_t x, int16_t y) { ScrPlot(x, y, colour); });
}

// Corners end two lines and are plotted once more: a ColourWord applied three times acts as once, so
// every outline pixel ends as after a single plot and an XOR outline comes out closed.
void ScrBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  if (x1 == x2 || y1 == y2) {
    ScrLine(x1, y1, x2, y2, colour);
    return;
  }
  ScrLine(x2, y1, x1, y1, colour);
  ScrLine(x2, y2, x1, y2, colour);
  ScrLine(x1, y1, x1, y2, colour);
  ScrLine(x2, y1, x2, y2, colour);
  ScrPlot(x1, y1, colour);
  ScrPlot(x2, y1, colour);
  ScrPlot(x1, y2, colour);
  ScrPlot(x2, y2, colour);
}

uint16_t ScrLineDiff(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t value) {
  LineState& line = program().line;
  line.count = 0;
  walk_line(x1, y1, x2, y2, [&](int16_t x, int16_t y) {
    if (ScrPoint(x, y) != value) line.count = static_cast<uint16_t>(line.count + 1);
  });
  return line.count;
}

}  // namespace lib
