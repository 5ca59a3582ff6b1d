// The frame presenter: palette file, frame file, sprite, and the page sequence that brings it into view.
#include <algorithm>

#include "demo/demo.h"
#include "runtime/program.h"
#include "services/file.h"
#include "services/pal.h"
#include "video/scr.h"
#include "video/spr.h"

namespace demo {

// Reads go only through a handle that FileOpen really opened: when it can neither open nor create, its
// result is an error code, and reading through that number would reach whatever file owns it.
void Demo::ShowFrame(std::string_view name, int16_t x, int16_t y) {
  const lib::FileOpenResult palette = lib::file_open_result(constant_name(kPaletteFile), 0);
  if (palette.opened) {
    lib::FileRead(palette.value, buffers_.palette0, lib::kPaletteBytes);
    lib::FileClose(palette.value);
  }
  lib::PalApply(0);

  const lib::FileOpenResult frame = lib::file_open_result(constant_name(name), 0);
  if (frame.opened) {
    lib::FileRead(frame.value, frame_word_, 2);
    lib::FileRead(frame.value, body_length_, 4);
    // Only the low 16 bits of the length count, and never more than the sprite data buffer holds.
    const uint16_t count = std::min(lib::program().machine.memory().read16(body_length_), kSpriteDataBytes);
    lib::FileRead(frame.value, buffers_.sprite_data, count);
    lib::FileClose(frame.value);
  }
  lib::SprDraw(0, 0, x, y);
  lib::ScrCopyPage(1, 2);
  lib::ScrFlip();
  lib::ScrRestorePage();
  if (observer_) observer_->on_show_frame(name, x, y, lib::ScrGetDrawPage(), lib::ScrGetShowPage());
}

}  // namespace demo
