// Palette files: any bytes as the demo's palette file, loaded as the frame presenter loads it and
// moved through the DAC, brightened or darkened by any amount; and the same bytes read by mcstool.
// Only palette buffer 0 may take the file, only buffer 1 the shifted copy; and each step must give what
// a plain model says: buffer 0 the file's first bytes, buffer 1 each of them plus the delta held to
// -63..63 and clamped to 0..63 from a signed byte, the DAC the shifted palette, and mcstool the file's
// 768 components exactly when it has 768 bytes of 0 to 63.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "demo/demo.h"
#include "fuzz/fuzz_support.h"
#include "services/pal.h"
#include "tools/mcstool/files.h"
#include "tools/mcstool/files.h"

namespace {

using fuzzing::kConventionalMemory;
constexpr size_t kComponents = 768;

bool inside(uint32_t a, pc::FarBuffer buffer) {
  return a >= buffer.linear() && a < buffer.linear() + lib::kPaletteBytes;
}

// mcstool's reading as a list: the components it took, or -1 alone for a refusal.
std::vector<int> mcstool_reading(const std::filesystem::path& path) {
  try {
    const tools::Palette palette = tools::read_palette_file(path);
    return {palette.begin(), palette.end()};
  } catch (const tools::ToolError&) {
    return {-1};
  }
}

std::vector<int> reading_by_model(const std::vector<uint8_t>& file) {
  const bool valid = file.size() == kComponents && std::all_of(file.begin(), file.end(), [](uint8_t c) { return c <= 63; });
  return valid ? std::vector<int>(file.begin(), file.end()) : std::vector<int>{-1};
}

// The presenter's one read of 768 bytes into a buffer of zeros.
std::vector<uint8_t> loaded_by_model(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> buffer(kComponents, 0);
  std::copy_n(file.begin(), std::min(file.size(), kComponents), buffer.begin());
  return buffer;
}

std::vector<uint8_t> shifted_by_model(std::vector<uint8_t> palette, int16_t delta) {
  const int held = std::clamp<int>(delta, -63, 63);
  for (uint8_t& c : palette) c = static_cast<uint8_t>(std::clamp<int>(static_cast<int8_t>(c + held), 0, 63));
  return palette;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto delta = input.ConsumeIntegral<int16_t>();
  const std::vector<uint8_t> file = input.ConsumeRemainingBytes<uint8_t>();

  const std::filesystem::path& drive = fuzzing::work_directory();
  fuzzing::write_host_file(drive / "ZELPAL.MCC", file);
  fuzzing::check_agrees(mcstool_reading(drive / "ZELPAL.MCC"), reading_by_model(file), "mcstool's reading");

  lib::Program prog({.drive_c = drive});
  demo::Demo presenter;
  fuzzing::check(presenter.start_up(), "the demo did not start");
  const pc::FarBuffer buffer0 = presenter.buffers().palette0, buffer1 = presenter.buffers().palette1;
  const std::vector<uint8_t> before = fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory);
  presenter.ShowFrame("ZDSTAND.MCS", 10, 60);
  const std::vector<uint8_t> loaded = loaded_by_model(file);
  fuzzing::check_agrees(fuzzing::copy_memory(prog, buffer0, kComponents), loaded, "buffer 0 after the load");
  lib::PalShift(delta);
  const std::vector<uint8_t> shifted = shifted_by_model(loaded, delta);
  fuzzing::check_agrees(fuzzing::copy_memory(prog, buffer1, kComponents), shifted, "buffer 1 after PalShift");
  lib::PalApply(1);
  lib::PalCapture(0);
  fuzzing::check_agrees(fuzzing::copy_memory(prog, buffer0, kComponents), shifted, "the DAC read back into buffer 0");
  const std::vector<uint8_t> after = fuzzing::copy_memory(prog, {0, 0}, kConventionalMemory);
  for (uint32_t a = pc::FarHeap::kFirstSegment * 16u; a < kConventionalMemory; ++a) {
    if (inside(a, buffer0) || inside(a, buffer1)) continue;
    fuzzing::check(before[a] == after[a], "a palette routine wrote outside the palette buffers");
  }
  return 0;
}
