// picture_viewer: shows a PCX picture or a raw screen file, fading it in from black and out again with
// PalShift, and writes the picture as it was on screen at full brightness.
#include <filesystem>
#include <iostream>
#include <string>

#include <host/runner.h>
#include <korvath.h>

namespace {

constexpr int16_t kFadeStep = 7;  // nine steps from black to full brightness

bool is_pcx(const std::string& name) {
  const std::string extension = std::filesystem::path(name).extension().string();
  return extension == ".PCX" || extension == ".pcx";
}

// Two pages hold the picture, so that each flip shows it again under the next palette step.
void load_onto_pages_0_and_1(const std::string& name) {
  lib::ScrSetDrawPage(0);
  lib::ScrSetShowPage(1);
  if (is_pcx(name)) {
    lib::ScrLoadPcx(lib::name_arg(name));
  } else {
    lib::ScrLoadFile(lib::name_arg(name));
  }
  lib::ScrCopyPage(0, 1);
}

void show_with_brightness(int16_t delta) {
  lib::PalShift(delta);
  lib::PalApply(1);
  lib::ScrFlip();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "usage: example_picture_viewer DIR NAME OUT.png [RECORD.gif]\n"
                 "Shows NAME, a PCX picture (.PCX) or raw screen file in DIR, fading it in and out.\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::string name = argv[2];
  try {
    // The loaders report nothing, so a missing picture is caught here, before the PC starts.
    if (!std::filesystem::is_regular_file(dir / name)) throw std::runtime_error("no picture " + name + " in " + dir.string());
    host::Runner runner({.drive_c = dir, .record = argc == 5 ? argv[4] : ""});
    pc::Frame full_brightness;
    runner.run([&] {
      lib::ScrInit();
      pc::FarHeap& heap = lib::program().machine.far_heap();
      lib::PalSetBuffers(*heap.allocate_zeroed(lib::kPaletteBytes), *heap.allocate_zeroed(lib::kPaletteBytes));
      load_onto_pages_0_and_1(name);
      for (int16_t delta = -63; delta <= 0; delta += kFadeStep) show_with_brightness(delta);
      full_brightness = lib::shown_picture();
      for (int16_t delta = -kFadeStep; delta >= -63; delta -= kFadeStep) show_with_brightness(delta);
      return 0;
    });
    host::write_picture_png(full_brightness, argv[3]);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "example_picture_viewer: " << e.what() << "\n";
    return 1;
  }
}
