// picture_viewer: shows a PCX picture or a raw screen file, fading it in from black and out again with
// PalShift, and writes the picture as it was on screen at full brightness.
#include <filesystem>
#include <iostream>
#include <string>

#include <host/runner.h>
#include <korvath.h>

#include "command_line.h"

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

const example::CommandSpec kCommandLine{
    .program = "example_picture_viewer",
    .summary = "Shows NAME, a PCX picture (.PCX) or raw screen file in DIR, fading it in and out; writes the\n"
               "picture at full brightness to OUT.png (and the whole fade to RECORD.gif).",
    .required = {"DIR", "NAME", "OUT.png"},
    .optional = {"RECORD.gif"}};

int main(int argc, char** argv) {
  std::optional<example::Arguments> arguments;
  try {
    arguments = example::parse(kCommandLine, argc, argv);
  } catch (const example::UsageError& e) {
    return example::usage_failure(kCommandLine, e);
  }
  if (!arguments) return 0;
  const std::filesystem::path dir = arguments->given[0];
  const std::string name = arguments->given[1];
  const std::string out = arguments->given[2], record = arguments->given.size() > 3 ? arguments->given[3] : "";
  try {
    // The loaders report nothing, so a missing picture is caught here, before the PC starts.
    if (!std::filesystem::is_regular_file(dir / name)) throw std::runtime_error("no picture " + name + " in " + dir.string());
    host::Runner runner({.drive_c = dir, .record = record});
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
    host::write_picture_png(full_brightness, out);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "example_picture_viewer: " << e.what() << "\n";
    return 1;
  }
}
