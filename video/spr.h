// Sprite sets: the caller's SpriteTable of set entries, each set's FrameHeaders and pixel rows, and the
// clipped, optionally mirrored drawing of a frame onto the draw page with colour 255 transparent.
#pragma once
#include <cstdint>

#include "platform/far_buffer.h"

namespace lib {

void SprSetTable(pc::FarBuffer table);
void SprSetData(uint16_t set, pc::FarBuffer data);
pc::FarBuffer SprGetData(uint16_t set);
void SprSetFacing(uint16_t set, int16_t facing);
int16_t SprGetFacing(uint16_t set);
void SprGetHeader(uint16_t set, uint16_t frame, pc::FarBuffer destination);
void SprPutHeader(uint16_t set, uint16_t frame, pc::FarBuffer source);
void SprDraw(uint16_t set, uint16_t frame, int16_t x, int16_t y);

}  // namespace lib
