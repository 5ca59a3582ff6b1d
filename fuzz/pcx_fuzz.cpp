// Fuzzing the PCX loader: any bytes as a picture file, loaded onto the last page with buffer 0 between
// guard bytes; the loader must end and write nothing but the draw page's 16000 bytes a plane and buffer 0.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/program.h"
#include "services/pal.h"
#include "services/screen_file.h"
#include "video/scr.h"

namespace {

// The drive of every run, removed when the fuzzer exits.
struct Drive {
  std::filesystem::path dir;
  Drive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvath-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
  }
  ~Drive() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const std::filesystem::path& drive() {
  static const Drive drive;
  return drive.dir;
}

constexpr uint8_t kUntouched = 0xA5;
constexpr uint16_t kGuard = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(drive() / "FUZZ.PCX", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  lib::Program prog({.drive_c = drive()});
  lib::ScrInit();
  lib::ScrSetDrawPage(3);
  for (unsigned p = 0; p < 4; ++p) prog.machine.vga().plane(p).fill(kUntouched);
  const pc::FarBuffer area = *prog.machine.far_heap().allocate_zeroed(lib::kPaletteBytes + 2 * kGuard);
  prog.machine.memory().fill(area, lib::kPaletteBytes + 2 * kGuard, kUntouched);
  const pc::FarBuffer buffer0 = area.advanced(kGuard);
  lib::PalSetBuffers(buffer0, buffer0);

  lib::ScrLoadPcx(prog.machine.data().make_name("FUZZ.PCX"));

  for (unsigned p = 0; p < 4; ++p) {
    const auto& plane = prog.machine.vga().plane(p);
    for (uint32_t i = 0; i < 0xC000; ++i) {
      if (plane[i] != kUntouched) std::abort();
    }
    for (uint32_t i = 0xC000 + 16000; i < plane.size(); ++i) {
      if (plane[i] != kUntouched) std::abort();
    }
  }
  for (uint16_t i = 0; i < kGuard; ++i) {
    if (prog.machine.memory().read8(area.advanced(i)) != kUntouched) std::abort();
    if (prog.machine.memory().read8(buffer0.advanced(lib::kPaletteBytes + i)) != kUntouched) std::abort();
  }
  return 0;
}
