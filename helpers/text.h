// Text from the program's own UTF-8 strings: printed at once, measured before it is printed, printed
// with a shadow, and TextArgs of the program's own that are rewritten in place, so that a label redrawn
// every frame takes no new room in the data segment.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/kinds.h"

namespace lib {

// What a UTF-8 string comes to on screen: the width and height of its cells in pixels (0 by 0 when it
// is empty; one line is 16 rows high) and how many of its characters have no code in the system's
// encoding and show as the solid square instead.
struct TextMeasure {
  int width = 0, height = 0;
  uint32_t replaced = 0;
};

// The cells that print_text(…, utf8) will fill, without drawing anything.
TextMeasure measure_text(std::string_view utf8);
// TxtPrint of `utf8` in the system's encoding (Hangul as Johab, characters without a code as the solid
// square), through one TextArg of the helpers that is rewritten for every call: printing takes new room
// only for a text longer than any printed before. Returns what measure_text returns.
TextMeasure print_text(int16_t x, int16_t y, ColourWord colour, std::string_view utf8);
// print_text in `shadow` at (x + offset, y + offset), then in `colour` at (x, y). Returns the measure of
// the text alone.
TextMeasure print_shadowed(int16_t x, int16_t y, ColourWord colour, ColourWord shadow, std::string_view utf8,
                           int16_t offset = 2);

// A TextArg of the program's own with room for `capacity` bytes, taken from the data segment once and
// rewritten by each set: a score or a file name that changes every frame takes no new room. The
// program must be running (the room is in its data segment).
class TextLabel {
 public:
  explicit TextLabel(uint16_t capacity);
  // Makes the TextArg hold `utf8` in the system's encoding, and returns it. Throws, changing nothing,
  // when the encoded text is longer than the capacity.
  FarBuffer set(std::string_view utf8);
  // Makes the TextArg hold the file name `name` as it is, with the zero byte DOS needs after it (counted
  // in the length), and returns it. Throws, changing nothing, when that does not fit.
  FarBuffer set_name(std::string_view name);
  // The TextArg (the address of its descriptor), as the routines take it.
  FarBuffer arg() const { return descriptor_; }
  uint16_t capacity() const { return capacity_; }

 private:
  FarBuffer hold(std::string_view bytes);

  FarBuffer descriptor_;
  uint16_t capacity_;
};

// A new TextArg in the program's data segment holding `utf8` in the system's encoding. Each call takes
// new room, which is not given back: for text that changes, use print_text or a TextLabel.
FarBuffer text_arg(std::string_view utf8);
// A new file name TextArg: `name` and the zero byte that ends it. Takes new room like text_arg.
FarBuffer name_arg(std::string_view name);

}  // namespace lib
