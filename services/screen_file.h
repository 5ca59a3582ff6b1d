// Full-screen image files: the draw page and palette buffer 0 saved to and loaded from a raw screen
// file, and a 320 by 200 picture of 256 colours loaded from a PCX file.
#pragma once
#include "platform/far_buffer.h"

namespace lib {

void ScrSaveFile(pc::FarBuffer name);
void ScrLoadFile(pc::FarBuffer name);
void ScrLoadPcx(pc::FarBuffer name);

}  // namespace lib
