// The one base of the project's exceptions, and the kind a program reports as a bad command line.
// Header-only, so that every layer, the modelled PC included, can derive from it without a link.
#pragma once
#include <stdexcept>
#include <string>

namespace korvath {

// Everything we throw on purpose derives from this; its message is written for the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line the program cannot read: reported with a pointer to --help, exit status 2.
class UsageError : public Error {
 public:
  using Error::Error;
};

}  // namespace korvath
