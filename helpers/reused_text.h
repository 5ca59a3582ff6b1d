// The helpers' own TextArg for the routines they call with a text or a name of the program's: one
// descriptor in the data segment, rewritten for each use, whose room grows only for a longer text.
#pragma once
#include <string_view>

#include "runtime/kinds.h"

namespace lib {

// The TextArg holding `bytes` as they are; it holds them until the next helper call.
FarBuffer reused_text_arg(std::string_view bytes);

}  // namespace lib
