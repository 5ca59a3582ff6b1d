// picture_viewer: shows a PCX picture, a raw screen file or an indexed PNG, fading it in from black and
// out again, and writes the picture as it was on screen at full brightness.
#include <filesystem>
#include <iostream>
#include <string>

#include <korvath/host/runner.h>
#include <korvath/korvath.h>

#include "command_line.h"

namespace {

constexpr uint16_t kFadeSteps = 9, kFramesPerStep = 4;  // about half a second each way

}  // namespace

const example::Command kCommandLine{
    .program = "example_picture_viewer",
    .summary = "Shows NAME, a PCX picture, raw screen file or indexed PNG in DIR, fading it in and out;\n"
               "writes the picture at full brightness to OUT.png (and the whole fade to RECORD.gif).",
    .required = {"DIR", "NAME", "OUT.png"},
    .optional = {"RECORD.gif"}};

int main(int argc, char** argv) {
  int status = 0;
  const std::optional<example::Arguments> arguments = example::read_command_line(kCommandLine, argc, argv, status);
  if (!arguments) return status;
  const std::filesystem::path dir = arguments->given[0];
  const std::string name = arguments->given[1];
  const std::string out = arguments->given[2], record = arguments->given.size() > 3 ? arguments->given[3] : "";
  try {
    host::Runner runner({.drive_c = dir, .record = record});
    pc::Frame full_brightness;
    runner.run([&] {
      lib::ScrInit();
      lib::ScrSetShowPage(1);  // the picture goes onto page 0, out of sight
      lib::load_picture(name);
      const lib::Palette colours = lib::palette_in(0);
      lib::ScrFlip();
      lib::fade_palette({}, colours, kFadeSteps, kFramesPerStep);  // black at once, before page 0 shows
      full_brightness = lib::shown_picture();
      lib::fade_palette(colours, {}, kFadeSteps, kFramesPerStep);
      return 0;
    });
    host::write_picture_png(full_brightness, out);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "example_picture_viewer: " << e.what() << "\n";
    return 1;
  }
}
