// The one base of the project's exceptions, and the kind a program reports as a bad command line.
// Header-only, so that every layer, the modelled PC included, can derive from it without a link.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvath {

// Everything we throw on purpose derives from this; its message is written for the user. A failure
// about a file also carries the file's name, the DOS error code when DOS refused something, and the
// reason in words without the name, so that a program can tell its user in its own way.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message), reason_(message) {}
  // The message is "FILE: reason", with " (DOS error N)" after it when DOS gave one.
  Error(std::string file, std::string reason, std::optional<uint16_t> dos_error = std::nullopt)
      : std::runtime_error(file + ": " + reason + (dos_error ? " (DOS error " + std::to_string(*dos_error) + ")" : "")),
        file_(std::move(file)), reason_(std::move(reason)), dos_error_(dos_error) {}

  // The file the failure is about; empty when it is about none.
  const std::string& file() const { return file_; }
  // What went wrong, in words, without the file's name.
  const std::string& reason() const { return reason_; }
  // The DOS error code, when the failure is one that DOS reported.
  std::optional<uint16_t> dos_error() const { return dos_error_; }

 private:
  std::string file_;
  std::string reason_;
  std::optional<uint16_t> dos_error_;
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
