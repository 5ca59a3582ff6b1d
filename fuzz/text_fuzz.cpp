// Text: TxtPrint of any bytes (taken as they are, or first converted from UTF-8 as txtpreview does),
// at any position, with any ColourWord, through a clip window on the screen. It must change nothing in
// PC memory and no pixel outside the clip window. A second call prints with a descriptor whose length
// and pointer are arbitrary, reading whatever lies in the data segment.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_support.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"

namespace {

void print_checked(lib::Program& prog, int16_t x, int16_t y, uint16_t colour, pc::FarBuffer text,
                   const fuzzing::ScreenClip& clip) {
  fuzzing::check_draw_stays_in_clip(prog, clip, "TxtPrint changed PC memory",
                                    [&] { lib::TxtPrint(x, y, colour, text); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto x = input.ConsumeIntegral<int16_t>();
  const auto y = input.ConsumeIntegral<int16_t>();
  const auto colour = input.ConsumeIntegral<uint16_t>();
  const fuzzing::ScreenClip clip = fuzzing::screen_clip_from(input);
  const bool from_utf8 = input.ConsumeBool();
  // Kept to a screenful and more, so that a run stays short; the pointer may be anything.
  const auto wild_length = input.ConsumeIntegralInRange<uint16_t>(0, 2048);
  const auto wild_pointer = input.ConsumeIntegral<uint16_t>();
  std::string bytes = input.ConsumeRemainingBytesAsString();
  if (bytes.size() > 4096) bytes.resize(4096);
  if (from_utf8) bytes = lib::utf8_to_johab(bytes).bytes;

  lib::Program prog;
  lib::ScrInit();
  lib::ScrSetDrawPage(2);
  lib::ScrSetClip(clip.x1, clip.y1, clip.x2, clip.y2);
  print_checked(prog, x, y, colour, prog.machine.data().make_text(bytes), clip);

  const pc::FarBuffer wild = prog.machine.data().allocate(4);
  prog.machine.memory().write16(wild, wild_length);
  prog.machine.memory().write16(wild.advanced(2), wild_pointer);
  print_checked(prog, x, y, colour, wild, clip);
  return 0;
}
