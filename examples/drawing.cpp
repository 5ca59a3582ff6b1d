// drawing: lines, outlines, filled boxes and Latin and Korean text in several ColourWords, all inside a
// clip window smaller than the screen, so that what reaches past its edges is cut off there.
#include <iostream>

#include <korvath/host/runner.h>
#include <korvath/korvath.h>

#include "command_line.h"

namespace {

// Colours of the BIOS palette that mode 0x13 starts with.
constexpr lib::ColourByte kGround = 1;                                   // blue
constexpr lib::ColourWord kRed = 0x0004, kYellow = 0x000E, kWhite = 0x000F;
constexpr lib::ColourWord kXorWhite = 0xFF0F;                            // flips the low four bits
constexpr int16_t kClipX1 = 20, kClipY1 = 28, kClipX2 = 299, kClipY2 = 187;

void draw_frame_and_title() {
  lib::ScrClear(kGround);
  lib::ScrBox(kClipX1 - 1, kClipY1 - 1, kClipX2 + 1, kClipY2 + 1, kYellow);  // just outside the clip window
  lib::print_text(8, 6, kWhite, "Drawing in a clip window / 그림");
}

// Everything here reaches past the clip window somewhere.
void draw_clipped_scene() {
  lib::ScrSetClip(kClipX1, kClipY1, kClipX2, kClipY2);
  lib::ScrFillBox(-10, 40, 90, 100, kRed);
  for (int16_t k = 0; k < 8; ++k) {  // a fan of lines from below the bottom edge
    lib::ScrLine(160, 230, static_cast<int16_t>(-40 + k * 57), 10, static_cast<lib::ColourWord>(0x0009 + k % 6));
  }
  lib::ScrFillBox(60, 70, 160, 130, kXorWhite);  // XOR: red beneath turns light cyan, blue turns yellow
  for (int16_t k = 0; k < 4; ++k) {
    lib::ScrBox(static_cast<int16_t>(190 + 6 * k), static_cast<int16_t>(40 + 6 * k), static_cast<int16_t>(330 - 6 * k),
                static_cast<int16_t>(120 - 6 * k), static_cast<lib::ColourWord>(0x000A + k));
  }
  lib::print_text(200, 60, kYellow, "Korvath");
  lib::print_text(200, 80, kWhite, "안녕하세요");
  lib::print_text(72, 92, kXorWhite, "XOR 글자");
  lib::print_text(236, 178, kYellow, "잘린 text");  // runs out at the right and bottom
  lib::ScrSetClip(0, 0, pc::kScreenWidth - 1, pc::kScreenHeight - 1);  // the whole screen again
}

}  // namespace

const example::Command kCommandLine{
    .program = "example_drawing",
    .summary = "Draws lines, outlines, filled boxes and Latin and Korean text inside a clip window, into OUT.png.",
    .required = {"OUT.png"}};

int main(int argc, char** argv) {
  int status = 0;
  const std::optional<example::Arguments> arguments = example::read_command_line(kCommandLine, argc, argv, status);
  if (!arguments) return status;
  try {
    host::Runner runner({});
    runner.run([] {
      lib::ScrInit();
      draw_frame_and_title();
      draw_clipped_scene();
      return 0;
    });
    runner.write_screenshot(arguments->given[0]);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "example_drawing: " << e.what() << "\n";
    return 1;
  }
}
