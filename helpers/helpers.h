// Our helpers around the system's routines, for programs of their own: none of them is a routine of the
// system's interface. Each works on the current program, like the routines.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/kinds.h"
#include "platform/host_seam.h"
#include "support/error.h"

namespace lib {

class LoadError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

inline constexpr uint16_t kHelperSpriteSets = 6;  // sets in the table load_sprite_set makes (48 bytes)

// Makes sprite set `set` hold the frames of the frame file `name` (a DOS name on the PC's current drive)
// and returns how many frames it has. When the program has handed over no SpriteTable, a table of
// kHelperSpriteSets sets is made; when the set has no data buffer, one of 65,534 bytes is taken from the
// far heap. Throws LoadError, with nothing changed, when the file does not exist (no empty file is left
// behind), is not a frame file, or does not fit; or when the set is outside the table it made.
uint16_t load_sprite_set(uint16_t set, std::string_view name);

// Reads the palette file `name` (768 bytes: 256 colours of red, green, blue, 0 to 63 each) into palette
// buffer n (0 or 1); PalApply(n) then shows it. When the program has handed over no palette buffers, two
// are taken from the far heap. Throws LoadError, with nothing changed, when the file does not exist (no
// empty file is left behind) or is not 768 bytes long.
void load_palette(uint16_t n, std::string_view name);

// What is wrong with the bytes of a palette file, for a message after its name: "it has 12 bytes, not
// the 768 of a palette file", "byte 5 is 200, above the 6-bit range 0 to 63"; nothing for a good one.
std::optional<std::string> palette_file_fault(std::span<const uint8_t> bytes);

// A TextArg in the program's data segment holding `utf8` in the system's encoding (Hangul as Johab;
// characters without a code become the solid square). Each call takes new room in the data segment.
FarBuffer text_arg(std::string_view utf8);
// A file name TextArg: `name` and the zero byte that ends it.
FarBuffer name_arg(std::string_view name);

// The picture the program last showed: lets the display start its next frame, so that a page flipped
// into view just now is on screen, and returns that frame. PC time moves on by up to one frame.
pc::Frame shown_picture();

}  // namespace lib
