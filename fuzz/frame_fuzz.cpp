// Frame files: any bytes as a frame file, loaded as the demo's frame presenter loads it, then drawn by
// SprDraw at any position and facing through a clip window on the screen. The draw must change nothing
// in PC memory and no pixel outside the clip window; the load must stay inside the sprite data buffer.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "demo/demo.h"
#include "fuzz/fuzz_support.h"
#include "video/spr.h"

namespace {

constexpr uint32_t kConventionalMemory = 0xA0000;

fuzzing::ScreenClip screen_clip(FuzzedDataProvider& input) {
  const auto x1 = input.ConsumeIntegralInRange<int16_t>(-8, 327);
  const auto y1 = input.ConsumeIntegralInRange<int16_t>(-8, 207);
  const auto x2 = input.ConsumeIntegralInRange<int16_t>(-8, 327);
  const auto y2 = input.ConsumeIntegralInRange<int16_t>(-8, 207);
  // Only the part on the screen can be checked pixel by pixel.
  auto on_screen = [](int16_t v, int16_t hi) { return static_cast<int16_t>(std::clamp<int>(v, 0, hi)); };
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
  const std::vector<uint8_t> before_load = fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory);
  presenter.ShowFrame("FUZZ.MCS", x, y);
  // The presenter's variables live in the data segment; in the far heap only the sprite data may change.
  const std::vector<uint8_t> after_load = fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory);
  for (uint32_t a = pc::FarHeap::kFirstSegment * 16u; a < kConventionalMemory; ++a) {
    if (a >= sprite_start && a < sprite_end) continue;
    fuzzing::check(before_load[a] == after_load[a], "loading the frame file wrote outside the sprite data buffer");
  }

  lib::SprSetFacing(0, facing);
  lib::ScrSetClip(clip.x1, clip.y1, clip.x2, clip.y2);
  const std::vector<uint8_t> memory_before = fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory);
  const fuzzing::PlaneCopy planes_before = fuzzing::copy_planes(prog);
  lib::SprDraw(0, frame, x, y);
  fuzzing::check(fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory) == memory_before,
                 "SprDraw changed PC memory");
  fuzzing::check_only_clipped_pixels_changed(prog, planes_before, clip);
  return 0;
}
