// Korvath: a program of one's own on the modelled PC. The system's routines by area (Scr for the display
// and its pages, Spr sprites, Txt text, Pal palettes, File DOS files, Mem memory), their named kinds, and
// our helpers around them. A first program (host/runner.h runs it; docs/api.md has the rest):
//
//   #include <korvath/host/runner.h>
//   #include <korvath/korvath.h>
//
//   int main() {
//     host::Runner runner({});                            // headless; drive C: is the current directory
//     runner.run([] {
//       lib::ScrInit();                                   // 320 by 200, four pages, page 0 on screen
//       lib::ScrFillBox(40, 60, 279, 139, 0x0001);        // ColourWord 0x0001 paints colour 1
//       lib::print_text(112, 92, 0x000E, "Hello, 안녕!");  // in colour 14
//       return 0;
//     });
//     runner.write_screenshot("hello.png");
//   }
//
// How things fail, everywhere. The system's routines (PascalCase: ScrPlot, FileOpen) check nothing the
// system does not check and report nothing, except the File routines, which return what DOS returns: a
// handle, count or position, or the DOS error code, with nothing to tell them apart. Our helpers
// (snake_case: load_picture, print_text) check what they are given and throw korvath::Error, whose
// file(), dos_error() and reason() say what went wrong, with nothing changed. Any wait (a page flip, an
// empty keyboard) may throw pc::ProgramTerminated when the host ends the run: let it pass to Runner::run.
#pragma once

#include "helpers/helpers.h"
#include "runtime/kinds.h"
#include "services/file.h"
#include "services/mem.h"
#include "services/pal.h"
#include "services/screen_file.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"
#include "video/blocks.h"
#include "video/scr.h"
#include "video/spr.h"
