// font_generator: the build step that turns the glyph files into the font store's source, with the
// command line of every program of ours.
#include <iostream>
#include <string>

#include "support/command_line.h"
#include "text/generator/font_store_source.h"

int main(int argc, char** argv) {
  return support::run_reporting("font_generator", std::cerr, [&] {
    std::string glyph_dir, out;
    support::CommandLine line("font_generator",
                              "Build step: reads the glyph files in GLYPH_DIR and writes the font store as constant\n"
                              "arrays in the C++ source OUT.cpp.");
    line.app().add_option("GLYPH_DIR", glyph_dir, "the directory of glyph files")->required();
    line.app().add_option("OUT.cpp", out, "the source file to write")->required();
    if (!line.parse({argv + 1, argv + argc}, std::cout)) return 0;
    fontgen::write_font_store_source(glyph_dir, out);
    return 0;
  });
}
