// The picture loader's one variable: the byte each DOS read of a PCX picture lands in (DOS reads only
// into PC memory). It is reserved in the data segment when the program starts, so a data segment that
// the program has filled since can never stop a load half way with its file still open.
#pragma once
#include "platform/far_buffer.h"

namespace lib {

struct ScreenFileState {
  pc::FarBuffer picture_byte;
};

}  // namespace lib
