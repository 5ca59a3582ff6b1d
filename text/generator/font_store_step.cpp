// The same build step where the library is built alone, without the command-line reader and its
// CLI11: two arguments, the glyph folder and the source to write.
#include <exception>
#include <iostream>

#include "text/generator/font_store_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "font_store_step: expected GLYPH_DIR OUT.cpp\n";
    return 2;
  }
  try {
    fontgen::write_font_store_source(argv[1], argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "font_store_step: " << e.what() << "\n";
    return 1;
  }
}
