// Full-screen image files: the draw page and palette buffer 0 saved to and loaded from a raw screen
// file, and a 320 by 200 picture of 256 colours loaded from a PCX file.
// `name` is a file name TextArg ending with a zero byte. None of them reports success or failure, and
// none applies the palette: PalApply(0) shows what was loaded.
#pragma once
#include "runtime/kinds.h"

namespace lib {

// Creates file `name` and writes palette buffer 0 (768 bytes), then the draw page plane by plane (16,000
// bytes each), stopping at a short write. Leaves Map Mask 0x0F and Read Map Select on the last plane.
void ScrSaveFile(FarBuffer name);
// Reads a file ScrSaveFile wrote into palette buffer 0 and the draw page, stopping at a short read
// (what came stays); a missing file changes nothing. Leaves Map Mask 0x0F.
void ScrLoadFile(FarBuffer name);
// Decodes the 64,000 pixels after a PCX file's 128-byte header onto the draw page and reads the palette
// that follows into buffer 0 (as 6-bit components); the header is not checked. A missing file changes
// nothing. Leaves Map Mask on the last pixel's plane.
void ScrLoadPcx(FarBuffer name);

}  // namespace lib
