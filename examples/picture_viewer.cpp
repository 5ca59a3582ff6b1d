// picture_viewer: shows a PCX picture, a raw screen file or an indexed PNG, fading it in from black and
// out again, and writes the picture as it was on screen at full brightness.
#include <filesystem>
#include <iostream>
#include <string>

#include <korvath/host/runner.h>
#include <korvath/korvath.h>

namespace {

constexpr uint16_t kFadeSteps = 9, kFramesPerStep = 4;  // about half a second each way

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "usage: example_picture_viewer DIR NAME OUT.png [RECORD.gif]\n"
                 "Shows NAME, a PCX picture, raw screen file or PNG in DIR, fading it in and out.\n";
    return 2;
  }
  const std::string name = argv[2];
  try {
    host::Runner runner({.drive_c = argv[1], .record = argc == 5 ? argv[4] : ""});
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
    host::write_picture_png(full_brightness, argv[3]);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "example_picture_viewer: " << e.what() << "\n";
    return 1;
  }
}
