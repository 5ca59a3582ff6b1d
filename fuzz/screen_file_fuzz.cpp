// Screen files: any bytes as a PCX picture and as a raw screen file, each loaded onto the last page with
// palette buffer 0 between guard bytes. A load must end, write nothing but the draw page's 16000 bytes
// a plane and buffer 0, and leave no file open; and the page and buffer 0 must hold what a plain
// decoder of the bytes gives: the PCX runs (a byte past the end of the file read as 0), the raw file's
// palette and planes one after another.
#include "fuzz/fuzz_support.h"
#include "services/file.h"
#include "services/pal.h"
#include "services/screen_file.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;
constexpr uint16_t kGuard = 16;
constexpr uint16_t kLastPageOffset = 0xC000;

using Loader = void (*)(pc::FarBuffer);

// What a load leaves: the draw page as a picture, and palette buffer 0.
struct Loaded {
  fuzzing::Picture picture = fuzzing::Picture(size_t{fuzzing::kScreenWidth} * fuzzing::kScreenHeight, kUntouched);
  std::vector<uint8_t> palette = std::vector<uint8_t>(lib::kPaletteBytes, kUntouched);
};

// The run-length stream from byte 128 on, 64000 pixels in screen order, a run cut at the last pixel,
// then the marker and 768 palette bytes of 8 bits, kept as their top 6.
Loaded pcx_by_model(std::span<const uint8_t> file) {
  Loaded loaded;
  size_t at = 128;
  const auto next = [&]() -> uint8_t { return at < file.size() ? file[at++] : (++at, 0); };
  for (size_t pixel = 0; pixel < loaded.picture.size();) {
    const uint8_t byte = next();
    const bool run = (byte & 0xC0) == 0xC0;
    const unsigned count = run ? byte & 0x3Fu : 1u;
    const uint8_t value = run ? next() : byte;
    for (unsigned i = 0; i < count && pixel < loaded.picture.size(); ++i) loaded.picture[pixel++] = value;
  }
  next();
  for (uint8_t& component : loaded.palette) component = static_cast<uint8_t>(next() >> 2);
  return loaded;
}

// The palette's 768 bytes, then plane 0 to 3 of the page, 16000 bytes each, as far as the file goes.
Loaded raw_by_model(std::span<const uint8_t> file) {
  Loaded loaded;
  for (size_t i = 0; i < lib::kPaletteBytes && i < file.size(); ++i) loaded.palette[i] = file[i];
  for (size_t plane = 0; plane < 4; ++plane) {
    for (size_t i = 0; i < lib::kPageBytes; ++i) {
      const size_t at = lib::kPaletteBytes + plane * lib::kPageBytes + i;
      if (at >= file.size()) return loaded;
      const size_t x = (i % pc::kLineBytes) * 4 + plane, y = i / pc::kLineBytes;
      loaded.picture[y * fuzzing::kScreenWidth + x] = file[at];
    }
  }
  return loaded;
}

void check_load(const char* file_name, Loader load, const Loaded& expected) {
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
  fuzzing::check_agrees(fuzzing::picture_of(prog, kLastPageOffset), expected.picture, "the loaded page");
  fuzzing::check_agrees(fuzzing::copy_memory(prog, buffer0, lib::kPaletteBytes), expected.palette, "palette buffer 0");
  // Handle 5 is the first a program gets: free again once the load is done.
  const lib::FileOpenResult reopened = lib::file_open_result(prog.machine.data().make_name(file_name), 0);
  fuzzing::check(reopened.opened && reopened.value == 5, "a load left its file open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& drive = fuzzing::work_directory();
  fuzzing::write_host_file(drive / "FUZZ.PCX", {data, size});
  fuzzing::write_host_file(drive / "FUZZ.SCR", {data, size});
  check_load("FUZZ.PCX", lib::ScrLoadPcx, pcx_by_model({data, size}));
  check_load("FUZZ.SCR", lib::ScrLoadFile, raw_by_model({data, size}));
  return 0;
}
