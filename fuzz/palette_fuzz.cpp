// Palette files: any bytes as the demo's palette file, loaded as the frame presenter loads it and
// moved through the DAC, brightened or darkened by any amount; and the same bytes read by mcstool.
// Only palette buffer 0 may take the file, only buffer 1 the shifted copy, and mcstool either refuses
// the file or hands back 6-bit components.
#include <fuzzer/FuzzedDataProvider.h>

#include "demo/demo.h"
#include "fuzz/fuzz_support.h"
#include "services/pal.h"
#include "tools/mcstool/files.h"
#include "tools/mcstool/files.h"

namespace {

using fuzzing::kConventionalMemory;

bool inside(uint32_t a, pc::FarBuffer buffer) {
  return a >= buffer.linear() && a < buffer.linear() + lib::kPaletteBytes;
}

void check_mcstool_reading(const std::filesystem::path& path) {
  try {
    const tools::Palette palette = tools::read_palette_file(path);
    for (uint8_t component : palette) fuzzing::check(component <= 63, "mcstool took a component above 63");
  } catch (const tools::ToolError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto delta = input.ConsumeIntegral<int16_t>();
  const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();

  const std::filesystem::path& drive = fuzzing::work_directory();
  fuzzing::write_host_file(drive / "ZELPAL.MCC", file);
  check_mcstool_reading(drive / "ZELPAL.MCC");

  lib::Program prog({.drive_c = drive});
  demo::Demo presenter;
  fuzzing::check(presenter.start_up(), "the demo did not start");
  const pc::FarBuffer buffer0 = presenter.buffers().palette0, buffer1 = presenter.buffers().palette1;
  const std::vector<uint8_t> before = fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory);
  presenter.ShowFrame("ZDSTAND.MCS", 10, 60);
  lib::PalShift(delta);
  lib::PalApply(1);
  lib::PalCapture(0);
  const std::vector<uint8_t> after = fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory);
  for (uint32_t a = pc::FarHeap::kFirstSegment * 16u; a < kConventionalMemory; ++a) {
    if (inside(a, buffer0) || inside(a, buffer1)) continue;
    fuzzing::check(before[a] == after[a], "a palette routine wrote outside the palette buffers");
  }
  return 0;
}
