// PNG input: any bytes as the picture mcstool turns into a frame file, a palette file or a screen
// file. Each either writes its output or refuses with a ToolError, and a refused conversion leaves the
// output that was there before.
#include "fuzz/fuzz_support.h"
#include "tools/mcstool/commands.h"
#include "tools/mcstool/files.h"

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kOldOutput = {'o', 'l', 'd'};

std::vector<uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

template <typename Command>
void convert(const fs::path& output, Command command) {
  fuzzing::write_host_file(output, kOldOutput);
  try {
    command();
  } catch (const tools::ToolError&) {
    fuzzing::check(read_all(output) == kOldOutput, "a refused conversion changed its output file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& dir = fuzzing::work_directory();
  const fs::path png = dir / "input.png";
  fuzzing::write_host_file(png, {data, size});
  convert(dir / "OUT.MCS", [&] { tools::command_from_png(png, dir / "OUT.MCS", {3, -4}); });
  convert(dir / "OUT.MCC", [&] { tools::command_palette(png, dir / "OUT.MCC"); });
  convert(dir / "OUT.SCR", [&] { tools::command_screen(png, dir / "OUT.SCR"); });
  return 0;
}
