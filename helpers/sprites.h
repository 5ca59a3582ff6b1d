// Sprite sets from frame files and from the program's own frames. The helpers write only into a
// sprite table and data buffers whose sizes they know: their own, taken from the far heap and sized to
// what they hold, or the program's, whose sizes it has told them; anything that does not fit is refused
// with nothing changed.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "helpers/frame_file.h"
#include "runtime/kinds.h"

namespace lib {

// The most sets a SpriteTable holds: its 8-byte entries lie in one segment.
inline constexpr uint32_t kMostSpriteSets = 0x10000 / 8;

// Hands the program's own SpriteTable, with room for `sets` sets, to SprSetTable, and tells the helpers
// its size, so that they load only sets inside it. Throws, changing nothing, for more sets than a table
// can hold.
void use_sprite_table(FarBuffer table, uint16_t sets);
// Makes sprite set `set` hold the frames of frame file `name` (a DOS name on the current drive) and
// returns how many frames it has. The frames go into the set's buffer when it is one of the helpers'
// and large enough, otherwise into a new one of the helpers' exactly as large as they need. When the
// program has handed over no SpriteTable, the helpers make one and make it larger for any set number
// below kMostSpriteSets. Throws, with nothing changed, when the file does not exist (no empty file is
// left behind) or is not a frame file, when the set lies outside a table of the program's, and when
// the table or the set's buffer is the program's and the helpers were not told its size.
uint16_t load_sprite_set(uint16_t set, std::string_view name);
// The same, into the program's own buffer of `buffer_bytes` bytes, which becomes the set's data
// (SprSetData). Throws, with nothing changed, also when the frames do not fit the buffer.
uint16_t load_sprite_set(uint16_t set, std::string_view name, FarBuffer buffer, uint32_t buffer_bytes);
// Makes sprite set `set` hold `frames`, as load_sprite_set does from a frame file that holds them, and
// returns their number. Throws, with nothing changed, for frames that no frame file can hold.
uint16_t make_sprite_set(uint16_t set, std::span<const FrameImage> frames);

}  // namespace lib
