// The mcstool command.
#include <iostream>

#include "tools/mcstool/mcstool.h"

// Drops the program name; run_mcstool's result becomes the exit status.
int main(int argc, char** argv) {
  return tools::run_mcstool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
