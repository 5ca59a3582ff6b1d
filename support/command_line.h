// Every program's command line and its one error reporter. The parser is CLI11: --opt=value and
// --opt value, --help and --version on every program and subcommand; its errors reach the user as a
// korvath::UsageError in our words, naming the option.
#pragma once
#include <CLI/CLI.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// "NAME VERSION", the first line of every program's --version.
std::string version_line(std::string_view program);

class CommandLine {
 public:
  CommandLine(std::string program, std::string summary);
  CLI::App& app() { return app_; }

  // Reads the arguments (without the program name). Returns false when --help or --version was asked
  // for and its text written to `out`: the program then ends with status 0. Throws korvath::UsageError.
  bool parse(const std::vector<std::string>& args, std::ostream& out);

 private:
  CLI::App app_;
};

// Gives a new subcommand the house settings: its --help, and the width of its option column.
CLI::App* add_command(CLI::App& app, const std::string& name, const std::string& summary);

// Value checks whose messages name the option: "--scale: a whole number from 1 to 16, not 'x'".
CLI::Validator whole_number(long low, long high);
CLI::Validator existing_directory();

// An option N that takes a whole number from low to high, into an int or an optional one.
template <typename Number>
CLI::Option* add_whole_number(CLI::App& app, const std::string& name, Number& into, const std::string& description,
                              long low, long high) {
  return app.add_option(name, into, description)->type_name("N")->check(whole_number(low, high));
}

// CLI11's message for a command line it cannot read, in the words our programs use.
std::string usage_message(const CLI::ParseError& error);

// Runs a program's body and reports whatever it throws: a UsageError with a pointer to --help and
// status 2, anything else with status 1, each as one line "PROGRAM: message" on `err`; standard
// output that cannot be written is a failure as well. Returns the body's status otherwise.
int run_reporting(std::string_view program, std::ostream& err, const std::function<int()>& body);

}  // namespace support
