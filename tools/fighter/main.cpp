// make-sample-data DIR: draws the sample fighter and writes the demo's 40 frame files and its
// palette file into DIR.
#include <filesystem>
#include <iostream>

#include "tools/fighter/sample_set.h"
#include "tools/mcstool/output_file.h"
#include "video/frame_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-sample-data DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  try {
    std::filesystem::create_directories(dir);
    for (const fighter::SampleFile& file : fighter::sample_files()) {
      tools::write_file_atomically(dir / file.name, file.bytes);
    }
  } catch (const std::exception& e) {
    std::cerr << "make-sample-data: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
