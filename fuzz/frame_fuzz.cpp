// Frame files: any bytes as a frame file, loaded as the demo's frame presenter loads it, then drawn by
// SprDraw at any position and facing through a clip window on the screen. The draw must change nothing
// in PC memory and no pixel outside the clip window; the load must stay inside the sprite data buffer.
#include <fuzzer/FuzzedDataProvider.h>

#include "demo/demo.h"
#include "fuzz/fuzz_support.h"
#include "video/spr.h"

namespace {

fuzzing::ScreenClip screen_clip(FuzzedDataProvider& input) {
  const auto x1 = input.ConsumeIntegralInRange<int16_t>(-8, 327);
  const auto y1 = input.ConsumeIntegralInRange<int16_t>(-8, 207);
  const auto x2 = input.ConsumeIntegralInRange<int16_t>(-8, 327);
  const auto y2 = input.ConsumeIntegralInRange<int16_t>(-8, 207);
  // Only the part on the screen can be checked pixel by pixel.
  using fuzzing::on_screen;
  return {on_screen(x1, 319), on_screen(y1, 199), on_screen(x2, 319), on_screen(y2, 199)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto x = input.ConsumeIntegral<int16_t>();
  const auto y = input.ConsumeIntegral<int16_t>();
  const auto facing = input.ConsumeIntegral<int16_t>();
  const auto frame = input.ConsumeIntegralInRange<uint16_t>(0, 8);
  const fuzzing::ScreenClip clip = screen_clip(input);
  const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();

  const std::filesystem::path& drive = fuzzing::work_directory();
  fuzzing::write_host_file(drive / "FUZZ.MCS", file);
  lib::Program prog({.drive_c = drive});
  demo::Demo presenter;
  fuzzing::check(presenter.start_up(), "the demo did not start");
  const uint32_t sprite_start = presenter.buffers().sprite_data.linear();
  const uint32_t sprite_end = sprite_start + demo::Demo::kSpriteDataBytes;
  const std::vector<uint8_t> before_load = fuzzing::copy_memory(prog, {0, 0}, fuzzing::kConventionalMemory);
  presenter.ShowFrame("FUZZ.MCS", x, y);
  // The presenter's variables live in the data segment; in the far heap only the sprite data may change.
  const std::vector<uint8_t> after_load = fuzzing::copy_memory(prog, {0, 0}, fuzzing::kConventionalMemory);
  for (uint32_t a = pc::FarHeap::kFirstSegment * 16u; a < fuzzing::kConventionalMemory; ++a) {
    if (a >= sprite_start && a < sprite_end) continue;
    fuzzing::check(before_load[a] == after_load[a], "loading the frame file wrote outside the sprite data buffer");
  }

  lib::SprSetFacing(0, facing);
  lib::ScrSetClip(clip.x1, clip.y1, clip.x2, clip.y2);
  fuzzing::check_draw_stays_in_clip(prog, clip, "SprDraw changed PC memory", [&] { lib::SprDraw(0, frame, x, y); });
  return 0;
}
