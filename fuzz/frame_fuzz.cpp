// Frame files: any bytes as a frame file, loaded as the demo's frame presenter loads it, then drawn by
// SprDraw at any position and facing through a clip window on the screen. The load must stay inside the
// sprite data buffer and bring exactly the bytes a plain reading of the file's three fields gives; the
// draw must change nothing in PC memory and give exactly the pixels a plain decoder of the frame's
// header and rows puts inside the clip window.
#include <fuzzer/FuzzedDataProvider.h>

#include "demo/demo.h"
#include "fuzz/fuzz_support.h"
#include "video/spr.h"

namespace {

constexpr uint8_t kTransparent = 255;

uint16_t word_in(const std::vector<uint8_t>& segment, uint32_t at) {
  return static_cast<uint16_t>(segment[at & 0xFFFF] | segment[(at + 1) & 0xFFFF] << 8);
}

// The presenter reads the file in three pieces: a word, the 32-bit body length, and as much of the
// body as the low 16 bits of the length ask for, never more than the buffer holds; a read at the end
// of the file brings what is left. The buffer starts as zeros.
std::vector<uint8_t> loaded_sprite_data(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> data(demo::Demo::kSpriteDataBytes, 0);
  const auto byte = [&](size_t at) -> uint32_t { return at < file.size() ? file[at] : 0; };
  const uint32_t asked = std::min<uint32_t>(byte(2) | byte(3) << 8, demo::Demo::kSpriteDataBytes);
  for (size_t i = 0; i < asked && 6 + i < file.size(); ++i) data[i] = file[6 + i];
  return data;
}

struct Placement {
  int16_t x, y;
  uint16_t set_facing;
  uint16_t frame;
};

// SprDraw as its description reads: frame f's header at data byte 16 f, mirrored when the set's and
// the frame's facings differ by exactly 1, source column W - 1 - c at column c when mirrored, each row
// W bytes after the last, 255 never drawn, and only what falls inside the clip window.
fuzzing::Picture drawn_by_model(fuzzing::Picture picture, const std::vector<uint8_t>& segment, uint16_t data_offset,
                                const Placement& at, const fuzzing::ScreenClip& clip) {
  const uint32_t header = data_offset + 16u * at.frame;
  const auto field = [&](int word) { return word_in(segment, header + 2u * word); };
  const uint16_t pixel_offset = field(0);
  const int width = static_cast<int16_t>(field(1)), height = static_cast<int16_t>(field(2));
  const bool mirrored = (at.set_facing ^ field(6)) == 1;
  const auto left = static_cast<int16_t>(at.x + field(3) + (mirrored ? field(5) : 0));
  const auto top = static_cast<int16_t>(at.y + field(4));
  for (int y = clip.y1; y <= clip.y2; ++y) {
    for (int x = clip.x1; x <= clip.x2; ++x) {
      const int row = y - top, column = x - left;
      if (row < 0 || row >= height || column < 0 || column >= width) continue;
      const int source_column = mirrored ? width - 1 - column : column;
      const uint8_t value = segment[(data_offset + pixel_offset + uint32_t(row) * uint32_t(width) + source_column) & 0xFFFF];
      if (value != kTransparent) picture[size_t(y) * fuzzing::kScreenWidth + x] = value;
    }
  }
  return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto x = input.ConsumeIntegral<int16_t>();
  const auto y = input.ConsumeIntegral<int16_t>();
  const auto facing = input.ConsumeIntegral<int16_t>();
  const auto frame = input.ConsumeIntegralInRange<uint16_t>(0, 8);
  const fuzzing::ScreenClip clip = fuzzing::screen_clip_from(input);
  const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();

  const std::filesystem::path& drive = fuzzing::work_directory();
  fuzzing::write_host_file(drive / "FUZZ.MCS", file);
  lib::Program prog({.drive_c = drive});
  demo::Demo presenter;
  fuzzing::check(presenter.start_up(), "the demo did not start");
  const pc::FarBuffer sprite_data = presenter.buffers().sprite_data;
  const uint32_t sprite_start = sprite_data.linear();
  const uint32_t sprite_end = sprite_start + demo::Demo::kSpriteDataBytes;
  const std::vector<uint8_t> before_load = fuzzing::copy_memory(prog, {0, 0}, fuzzing::kConventionalMemory);
  presenter.ShowFrame("FUZZ.MCS", x, y);
  // The presenter's variables live in the data segment; in the far heap only the sprite data may change.
  const std::vector<uint8_t> after_load = fuzzing::copy_memory(prog, {0, 0}, fuzzing::kConventionalMemory);
  for (uint32_t a = pc::FarHeap::kFirstSegment * 16u; a < fuzzing::kConventionalMemory; ++a) {
    if (a >= sprite_start && a < sprite_end) continue;
    fuzzing::check(before_load[a] == after_load[a], "loading the frame file wrote outside the sprite data buffer");
  }
  fuzzing::check_agrees(fuzzing::copy_memory(prog, sprite_data, demo::Demo::kSpriteDataBytes), loaded_sprite_data(file),
                        "the sprite data buffer after the load");

  lib::SprSetFacing(0, facing);
  lib::ScrSetClip(clip.x1, clip.y1, clip.x2, clip.y2);
  const std::vector<uint8_t> segment = fuzzing::copy_memory(prog, {sprite_data.segment, 0}, 0x10000);
  const fuzzing::Picture expected = drawn_by_model(fuzzing::draw_page_picture(prog), segment, sprite_data.offset,
                                                   {x, y, static_cast<uint16_t>(facing), frame}, clip);
  fuzzing::check_draw_stays_in_clip(prog, clip, "SprDraw changed PC memory", [&] { lib::SprDraw(0, frame, x, y); });
  fuzzing::check_agrees(fuzzing::draw_page_picture(prog), expected, "SprDraw's pixels");
  return 0;
}
