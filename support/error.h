// The one base of the project's exceptions, and the kind a program reports as a bad command line.
// Header-only, so that every layer, the modelled PC included, can derive from it without a link.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace korvath {

// Everything we throw on purpose derives from this; its message is written for the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line the program cannot read: reported with a pointer to --help, exit status 2.
class UsageError : public Error {
 public:
  // `command`: the subcommand whose --help explains the fault ("info" points at 'mcstool info --help');
  // empty for the program's own --help.
  explicit UsageError(const std::string& message, std::string command = {})
      : Error(message), command_(std::move(command)) {}
  const std::string& command() const { return command_; }

 private:
  std::string command_;
};

}  // namespace korvath
