// Screen files: any bytes as a PCX picture and as a raw screen file, each loaded onto the last page with
// palette buffer 0 between guard bytes. A load must end and write nothing but the draw page's 16000
// bytes a plane and buffer 0, and must leave no file open.
#include "fuzz/fuzz_support.h"
#include "services/file.h"
#include "services/pal.h"
#include "services/screen_file.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;
constexpr uint16_t kGuard = 16;
constexpr uint16_t kLastPageOffset = 0xC000;

using Loader = void (*)(pc::FarBuffer);

void check_load(const char* file_name, Loader load) {
  lib::Program prog({.drive_c = fuzzing::work_directory()});
  lib::ScrInit();
  lib::ScrSetDrawPage(3);
  for (unsigned p = 0; p < 4; ++p) prog.machine.vga().plane(p).fill(kUntouched);
  const pc::FarBuffer area = *prog.machine.far_heap().allocate_zeroed(lib::kPaletteBytes + 2 * kGuard);
  prog.machine.memory().fill(area, lib::kPaletteBytes + 2 * kGuard, kUntouched);
  const pc::FarBuffer buffer0 = area.advanced(kGuard);
  lib::PalSetBuffers(buffer0, buffer0);

  load(prog.machine.data().make_name(file_name));

  for (unsigned p = 0; p < 4; ++p) {
    const auto& plane = prog.machine.vga().plane(p);
    for (uint32_t i = 0; i < plane.size(); ++i) {
      if (i >= kLastPageOffset && i < kLastPageOffset + lib::kPageBytes) continue;
      fuzzing::check(plane[i] == kUntouched, "a load wrote outside the draw page");
    }
  }
  for (uint16_t i = 0; i < kGuard; ++i) {
    fuzzing::check(prog.machine.memory().read8(area.advanced(i)) == kUntouched, "a load wrote before buffer 0");
    fuzzing::check(prog.machine.memory().read8(buffer0.advanced(lib::kPaletteBytes + i)) == kUntouched,
                   "a load wrote after buffer 0");
  }
  // Handle 5 is the first a program gets: free again once the load is done.
  const lib::FileOpenResult reopened = lib::file_open_result(prog.machine.data().make_name(file_name), 0);
  fuzzing::check(reopened.opened && reopened.value == 5, "a load left its file open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& drive = fuzzing::work_directory();
  fuzzing::write_host_file(drive / "FUZZ.PCX", {data, size});
  fuzzing::write_host_file(drive / "FUZZ.SCR", {data, size});
  check_load("FUZZ.PCX", lib::ScrLoadPcx);
  check_load("FUZZ.SCR", lib::ScrLoadFile);
  return 0;
}
