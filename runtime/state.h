// The state of every library module, with its value at program start. A lib::Program holds one of
// each, so a fresh program (in a test, in the demo) starts from these values and shares nothing with any
// other.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/far_buffer.h"
#include "platform/memory.h"
#include "platform/vga_mode.h"

namespace lib {

// The display kernel's clip window, inclusive, in screen pixels.
struct ClipWindow {
  int16_t x1 = 0, y1 = 0, x2 = pc::kScreenWidth - 1, y2 = pc::kScreenHeight - 1;
};

// The display kernel's pages and clip window.
struct ScrState {
  uint8_t draw_page = 0;
  uint16_t draw_offset = 0;
  uint8_t show_page = 0;
  uint16_t show_offset = 0;
  ClipWindow clip;
};

// The sprite kernel's one piece of state: where the caller's SpriteTable is. Until the caller hands
// over its table, the address is the start of page 3 of video memory.
struct SprState {
  pc::FarBuffer table{pc::kVideoSegment, 0xC000};
};

// Working values of the line walker, alive during one line operation.
struct LineState {
  int16_t dx = 0, dy = 0;  // absolute differences
  int16_t sx = 0, sy = 0;  // step directions, +1 or -1
  uint16_t count = 0;      // pixels that differ, for the counting walk
};

// The text renderer: the cursor and colour of the string being drawn.
struct TxtState {
  int16_t cursor_x = 0;
  int16_t top_y = 0;
  uint16_t colour = 0;
};

// The palette-buffer table: the addresses of the caller's two palette buffers. Until PalSetBuffers,
// both entries address page 3 of video memory.
struct PalState {
  std::array<pc::FarBuffer, 2> buffers{{{pc::kVideoSegment, 0xC000}, {pc::kVideoSegment, 0xC000}}};
};

// The picture loader's one variable: where the DOS reads of a PCX picture land, kPcxReadBytes at a time
// (DOS reads only into PC memory). It is reserved in the data segment when the program starts, so a data
// segment that the program has filled since can never stop a load half way with its file still open.
struct ScreenFileState {
  static constexpr uint16_t kPcxReadBytes = 1024;
  pc::FarBuffer read_bytes;
};

// A block of program memory whose size our helpers know, so that they never write past its end.
struct SizedBlock {
  pc::FarBuffer address;
  uint32_t bytes = 0;
  bool ours = false;  // taken from the far heap by the helpers, not handed over by the program
};

// What our helpers keep for a program: the blocks they took, and the sizes of the program's own
// blocks that it told them.
struct HelperState {
  std::optional<pc::FarBuffer> transfer;         // in the far heap: the window DOS reads and writes files through
  std::optional<SizedBlock> sprite_table;        // the table in use, when its size is known (bytes: 8 a set)
  std::vector<std::optional<SizedBlock>> sprite_data;  // by set: its data buffer, when its size is known
  std::optional<pc::FarBuffer> dac_copy;         // the palette buffer read_dac has the DAC read into
  std::optional<pc::FarBuffer> page_copy;        // a page's 64,000 pixels, for saving pictures
  std::optional<SizedBlock> printed_text;        // print_text's one TextArg, reused: its descriptor and its room
};

}  // namespace lib
