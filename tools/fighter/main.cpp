// make-sample-data DIR: draws the sample fighter and writes the demo's 40 frame files and its
// palette file into DIR.
#include <filesystem>
#include <iostream>

#include "support/command_line.h"
#include "tools/fighter/sample_set.h"
#include "support/error.h"
#include "support/output_file.h"
#include "support/system_reason.h"
#include "helpers/frame_file.h"

namespace {

// Turns one directory argument into a written data set: main parses the command line, then
// write_sample_data creates the folder and writes each generated file into it. Both steps run
// inside run_reporting, which is given the tool's name and the error stream.
constexpr const char* kSummary =
    "Draws the sample fighter and writes the demo's frame files (.MCS) and its palette file\n"
    "(ZELPAL.MCC) into DIR, creating DIR when it is not there; files of the same names are replaced.";

int write_sample_data(const std::filesystem::path& dir) {
  try {
    // Missing parent folders are created too, and a folder that already exists is no error.
    std::filesystem::create_directories(dir);
  } catch (const std::filesystem::filesystem_error& e) {
    throw korvath::Error(support::cannot("make the folder", e));
  }
  for (const fighter::SampleFile& file : fighter::sample_files()) {
    support::write_output(dir / file.name, file.bytes);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return support::run_reporting("make-sample-data", std::cerr, [&] {
    std::string dir;
    support::CommandLine line("make-sample-data", kSummary);
    line.app().add_option("DIR", dir, "the directory to write the data set into")->required();
    // Parsing is what fills dir, so dir is read only afterwards; a false result ends the run with
    // 0 before anything is written.
    if (!line.parse({argv + 1, argv + argc}, std::cout)) return 0;
    return write_sample_data(dir);
  });
}
