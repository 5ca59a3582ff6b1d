// Pictures in files: a PCX picture, a raw screen file or an indexed PNG loaded onto the draw page with
// its palette, each checked whole before anything changes; a page saved as a PCX picture (which
// ScrLoadPcx loads back) or as a PNG; and a sprite set made from PNG pictures of its frames.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/kinds.h"

namespace lib {

enum class PictureFormat { kPcx, kRawScreen, kPng };

// Which picture the bytes of file `name` hold, told by their content: a PCX picture of 320 by 200
// pixels of 8 bits in one plane with its 256-colour palette after the pixels, a raw screen file
// (ScrSaveFile's 64,768 bytes), or an indexed PNG of 320 by 200. Throws for anything else, naming the
// file and what is wrong with it: cut short, another size, another kind of picture.
PictureFormat check_picture(std::string_view name, std::span<const uint8_t> bytes);
// Loads picture file `name` (a DOS name on the current drive) onto the draw page and its palette into
// palette buffer 0, which PalApply(0) or fade_palette then shows: a PCX picture through ScrLoadPcx, a
// raw screen file through ScrLoadFile, a PNG through ScrPutBlock (its 8-bit levels become 6-bit ones).
// Returns what it was. Throws, with nothing changed, for a file that does not exist (none is created)
// or that check_picture refuses.
PictureFormat load_picture(std::string_view name);
// Saves page `page` (ScrGetDrawPage() or ScrGetShowPage(), say) in the colours the DAC holds now as the
// PCX picture `name`, cutting an existing file; ScrLoadPcx and load_picture load it back as it was.
// Throws when DOS refuses or the disk is full.
void save_pcx(std::string_view name, PageNumber page);
// The same as an indexed PNG of 320 by 200 with the DAC's 256 colours in 8 bits.
void save_png(std::string_view name, PageNumber page);

// One frame of a sprite set as a picture: an indexed PNG on the current drive, in whose palette a
// fully transparent entry (and index 255) is the transparent colour, and the frame's offsets.
struct FramePicture {
  std::string name;
  int16_t x_offset = 0, y_offset = 0;
};
// Makes sprite set `set` hold one frame from each picture, in order, as make_sprite_set does. Throws,
// with nothing changed, naming the file, for a picture that is missing, not an indexed PNG, or larger
// than the set can hold.
uint16_t load_sprite_pictures(uint16_t set, std::span<const FramePicture> frames);

}  // namespace lib
