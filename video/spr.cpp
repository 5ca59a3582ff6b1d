// Sprite sets and SprDraw: every table, header and pixel access goes through the PC's memory, and the
// clipping is folded into the row loop's start, length and steps before any pixel is drawn.
#include "video/spr.h"

#include <algorithm>

#include "runtime/program.h"
#include "video/frame_header.h"
#include "video/planar_rows.h"
#include "video/scr.h"
#include "video/wrap16.h"

namespace lib {

namespace {

// SpriteSetEntry: data offset word, data segment word, facing word, a reserved word.
constexpr uint16_t kEntryBytes = 8;
constexpr uint16_t kEntryFacing = 4;
constexpr uint16_t kHeaderBytes = kFrameHeaderBytes;

pc::Memory& memory() { return program().machine.memory(); }

pc::FarBuffer entry_of(uint16_t set) {
  return program().spr.table.advanced(static_cast<uint16_t>(set * kEntryBytes));
}

pc::FarBuffer header_at(pc::FarBuffer data, uint16_t frame) {
  return data.advanced(static_cast<uint16_t>(frame * kHeaderBytes));
}

FrameHeader read_header(pc::FarBuffer at) {
  pc::Memory& m = memory();
  return decode_frame_header([&](int word) { return m.read16(at.advanced(static_cast<uint16_t>(2 * word))); });
}

// Byte by byte, each side wrapping inside its own segment, as a 16-byte string move does.
void copy_header_bytes(pc::FarBuffer from, pc::FarBuffer to) {
  pc::Memory& m = memory();
  for (uint16_t i = 0; i < kHeaderBytes; ++i) m.write8(to.advanced(i), m.read8(from.advanced(i)));
}

// A frame's placement after clipping, in 16-bit arithmetic throughout.
struct ClippedFrame {
  int16_t x, y, width, height;
  uint16_t source;       // offset of the first byte read, in the set's segment
  uint16_t source_step;  // added after each row
};

enum class Facing { kAsStored, kMirrored };

// The placement itself wraps in 16 bits; the frame's extent meets the window in plain integers, since at
// the far ends of the 16-bit range the wrapped sums of the cuts would move them outside the window.
ClippedFrame clip_frame(const FrameHeader& h, Facing facing, int16_t x, int16_t y, uint16_t data_offset,
                        const ClipWindow& clip) {
  int16_t x0 = add16(x, h.x_offset);
  if (facing == Facing::kMirrored) x0 = add16(x0, h.mirrored_x_offset);
  const int16_t y0 = add16(y, h.y_offset);
  const int32_t top = std::max<int32_t>(y0, clip.y1);
  const int32_t bottom = std::min<int32_t>(int32_t{y0} + h.height - 1, clip.y2);
  const int32_t left = std::max<int32_t>(x0, clip.x1);
  const int32_t right = std::min<int32_t>(int32_t{x0} + h.width - 1, clip.x2);
  ClippedFrame f{static_cast<int16_t>(left), static_cast<int16_t>(top), 0, 0, 0, 0};
  if (right < left || bottom < top) return f;
  f.width = static_cast<int16_t>(right - left + 1);
  f.height = static_cast<int16_t>(bottom - top + 1);
  const auto cut_top = static_cast<uint16_t>(top - y0);
  const auto cut_left = static_cast<uint16_t>(left - x0);
  const auto cut_right = static_cast<uint16_t>(int32_t{x0} + h.width - 1 - right);
  f.source = static_cast<uint16_t>(data_offset + h.pixel_offset + cut_top * static_cast<uint16_t>(h.width));
  f.source = static_cast<uint16_t>(f.source + (facing == Facing::kMirrored ? cut_right : cut_left));
  f.source_step = static_cast<uint16_t>(cut_right + cut_left);
  if (facing == Facing::kMirrored) {
    // A mirrored row is read leftwards from its last drawn byte, so each step also crosses the row twice.
    f.source_step = static_cast<uint16_t>(f.source_step + 2u * static_cast<uint16_t>(f.width));
    f.source = static_cast<uint16_t>(f.source + static_cast<uint16_t>(f.width) - 1u);
  }
  return f;
}

}  // namespace

void SprSetTable(pc::FarBuffer table) { program().spr.table = table; }

void SprSetData(uint16_t set, pc::FarBuffer data) {
  const pc::FarBuffer entry = entry_of(set);
  memory().write16(entry, data.offset);
  memory().write16(entry.advanced(2), data.segment);
}

pc::FarBuffer SprGetData(uint16_t set) {
  const pc::FarBuffer entry = entry_of(set);
  const uint16_t offset = memory().read16(entry);
  return {memory().read16(entry.advanced(2)), offset};
}

void SprSetFacing(uint16_t set, int16_t facing) {
  memory().write16(entry_of(set).advanced(kEntryFacing), static_cast<uint16_t>(facing));
}

int16_t SprGetFacing(uint16_t set) {
  return static_cast<int16_t>(memory().read16(entry_of(set).advanced(kEntryFacing)));
}

void SprGetHeader(uint16_t set, uint16_t frame, pc::FarBuffer destination) {
  copy_header_bytes(header_at(SprGetData(set), frame), destination);
}

void SprPutHeader(uint16_t set, uint16_t frame, pc::FarBuffer source) {
  copy_header_bytes(source, header_at(SprGetData(set), frame));
}

void SprDraw(uint16_t set, uint16_t frame, int16_t x, int16_t y) {
  Program& p = program();
  const pc::FarBuffer data = SprGetData(set);
  const uint16_t set_facing = static_cast<uint16_t>(SprGetFacing(set));
  const FrameHeader h = read_header(header_at(data, frame));
  const Facing facing =
      (set_facing ^ static_cast<uint16_t>(h.natural_facing)) == 1 ? Facing::kMirrored : Facing::kAsStored;
  const ClippedFrame f = clip_frame(h, facing, x, y, data.offset, p.scr.clip);
  if (f.width <= 0 || f.height <= 0) return;
  const uint16_t first_plane = static_cast<uint16_t>(f.x) & 3u;
  PlanarRows rows;
  rows.source = {data.segment, f.source};
  rows.direction = facing == Facing::kMirrored ? SourceDirection::kLeftwards : SourceDirection::kRightwards;
  rows.source_step = f.source_step;
  rows.address = pixel_address(p.scr.draw_offset, f.x, f.y);
  rows.plane = static_cast<uint8_t>(first_plane);
  rows.width = static_cast<uint16_t>(f.width);
  rows.height = static_cast<uint16_t>(f.height);
  rows.destination_step = next_line_step(rows.plane, rows.width);
  rows.transparency = Transparency::kSkipTransparent;
  draw_planar_rows(p, rows);
}

}  // namespace lib
