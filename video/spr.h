// Sprite sets: the caller's SpriteTable of set entries, each set's FrameHeaders and pixel rows, and the
// clipped, optionally mirrored drawing of a frame onto the draw page with colour 255 transparent.
// Set and frame numbers are not checked: the caller keeps them inside its table and the set's data.
#pragma once
#include <cstdint>

#include "runtime/kinds.h"

namespace lib {

// The colour a sprite pixel has where nothing is drawn.
inline constexpr uint8_t kTransparentColour = 255;

// Keeps the address of the caller's SpriteTable (8 bytes a set); nothing is read or written yet.
void SprSetTable(FarBuffer table);
// Stores `data` as the address of set `set`'s frame data in its table entry.
void SprSetData(uint16_t set, FarBuffer data);
// Returns the address of set `set`'s frame data, as its table entry holds it.
FarBuffer SprGetData(uint16_t set);
// Stores the set's facing (0 or 1); a frame whose natural facing differs is drawn mirrored.
void SprSetFacing(uint16_t set, int16_t facing);
// Returns the set's facing, as its table entry holds it.
int16_t SprGetFacing(uint16_t set);
// Copies the 16-byte FrameHeader of frame `frame` of set `set` to `destination`.
void SprGetHeader(uint16_t set, uint16_t frame, FarBuffer destination);
// Copies 16 bytes from `source` over the FrameHeader of frame `frame` of set `set`.
void SprPutHeader(uint16_t set, uint16_t frame, FarBuffer source);
// Draws frame `frame` of set `set` with its offsets added to (x, y) on the draw page, mirrored when the
// facings differ; clipped; stores source bytes as they are, 255 transparent (no ColourWord).
// Leaves the Map Mask as its last pixel set it.
void SprDraw(uint16_t set, uint16_t frame, int16_t x, int16_t y);

}  // namespace lib
