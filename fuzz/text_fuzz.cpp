// Text: TxtPrint of any bytes (taken as they are, or first converted from UTF-8 as txtpreview does),
// at any position, with any ColourWord, through a clip window on the screen. It must change nothing in
// PC memory and no pixel outside the clip window. A second call prints with a descriptor whose length
// and pointer are arbitrary, reading whatever lies in the data segment. Each print is checked against a
// plain model of the string walk: every Latin cell 8 pixels on from the last, its glyph's set bits
// plotted under the ColourWord, control bytes leaving their cell empty; a two-byte character's cell is
// 16 pixels wide, and only inside it may its glyph's pixels change.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzz_support.h"
#include "text/font_store.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"

namespace {

constexpr int kRows = 16;

// The picture the model expects, and the pixels of two-byte cells, which it leaves to the routine.
struct Expected {
  fuzzing::Picture picture;
  std::vector<bool> open;
};

Expected printed_by_model(lib::Program& prog, int16_t x, int16_t y, uint16_t colour, pc::FarBuffer text,
                          const fuzzing::ScreenClip& clip) {
  Expected expected{fuzzing::draw_page_picture(prog), {}};
  expected.open.assign(expected.picture.size(), false);
  pc::Memory& memory = prog.machine.memory();
  const uint16_t length = memory.read16(text);
  const uint16_t pointer = memory.read16(text.advanced(2));
  const auto byte_at = [&](uint32_t position) {
    return memory.read8({text.segment, static_cast<uint16_t>(pointer + position - 1)});
  };
  int16_t cursor = x;
  for (uint32_t position = 1; position <= length;) {
    const uint8_t b = byte_at(position);
    if (b < 0x80) {
      for (int r = 0; b >= 0x21 && b <= 0x7E && r < kRows; ++r) {
        const uint8_t bits = lib::kFontStore.LatinBank[(b - 0x20u) * 16u + r];
        for (int c = 0; c < 8; ++c) {
          const auto px = static_cast<int16_t>(cursor + c), py = static_cast<int16_t>(y + r);
          if (!(bits & (0x80 >> c)) || !clip.admits(px, py)) continue;
          uint8_t& p = expected.picture[size_t(py) * fuzzing::kScreenWidth + px];
          p = static_cast<uint8_t>((p & (colour >> 8)) ^ (colour & 0xFF));
        }
      }
      cursor = static_cast<int16_t>(cursor + 8);
      position += 1;
      continue;
    }
    for (int r = 0; position < length && r < kRows; ++r) {
      for (int c = 0; c < 16; ++c) {
        const auto px = static_cast<int16_t>(cursor + c), py = static_cast<int16_t>(y + r);
        if (clip.admits(px, py)) expected.open[size_t(py) * fuzzing::kScreenWidth + px] = true;
      }
    }
    cursor = static_cast<int16_t>(cursor + 16);
    position += 2;
  }
  return expected;
}

void print_checked(lib::Program& prog, int16_t x, int16_t y, uint16_t colour, pc::FarBuffer text,
                   const fuzzing::ScreenClip& clip) {
  Expected expected = printed_by_model(prog, x, y, colour, text, clip);
  fuzzing::check_draw_stays_in_clip(prog, clip, "TxtPrint changed PC memory",
                                    [&] { lib::TxtPrint(x, y, colour, text); });
  fuzzing::Picture drawn = fuzzing::draw_page_picture(prog);
  for (size_t i = 0; i < drawn.size(); ++i) {
    if (expected.open[i]) expected.picture[i] = drawn[i];
  }
  fuzzing::check_agrees(drawn, expected.picture, "TxtPrint's pixels");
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
