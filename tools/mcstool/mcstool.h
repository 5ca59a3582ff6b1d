// mcstool: the converter between the library's frame, palette and screen files and PNG pictures.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tools {

// Runs one command line (without the program name). Returns the exit status: 0 when done,
// 1 when an input was refused (nothing is written then), 2 for a command line it cannot read.
int run_mcstool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools
