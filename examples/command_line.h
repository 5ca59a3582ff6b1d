// The examples' command lines, read by the rules every program of the project keeps: --help (-h) and
// --version print to standard output with status 0; a value is given as --opt value or --opt=value;
// "--" ends the options; a command line that cannot be read is named on standard error, with a pointer
// to --help, and status 2. The examples use the installed headers only, so this small reader is theirs.
#pragma once
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef EXAMPLE_VERSION
#error "EXAMPLE_VERSION is set by the build"
#endif

namespace example {

// One option of an example's command line.
struct Option {
  std::string name;        // "--keys"
  std::string value_name;  // "KEYS"; empty for a switch
  std::string help;
};

// An example program's command line: its name, what it does, its arguments and its options.
struct Command {
  std::string program, summary;
  std::vector<std::string> required, optional;  // the arguments by name, in order
  std::vector<Option> options;
};

struct Arguments {
  std::vector<std::string> given;                // the arguments in order
  std::map<std::string, std::string> values;     // options given, switches as ""
  bool has(const std::string& option) const { return values.count(option) != 0; }
  std::string value(const std::string& option) const { return has(option) ? values.at(option) : ""; }
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline void print_help(const Command& command, std::ostream& out) {
  out << command.summary << "\nUsage: " << command.program << " [options]";
  for (const std::string& name : command.required) out << " " << name;
  for (const std::string& name : command.optional) out << " [" << name << "]";
  out << "\n\nOptions:\n  -h, --help                show this help and exit\n"
      << "  --version                 show the version and exit\n";
  for (const Option& o : command.options) {
    const std::string left = o.name + (o.value_name.empty() ? "" : " " + o.value_name);
    out << "  " << left << std::string(left.size() < 24 ? 24 - left.size() : 1, ' ') << "  " << o.help << "\n";
  }
}

inline const Option* option_named(const Command& command, std::string_view name) {
  for (const Option& o : command.options)
    if (o.name == name) return &o;
  return nullptr;
}

// Nothing when --help or --version was answered; throws UsageError naming the fault.
inline std::optional<Arguments> parse(const Command& command, int argc, char** argv) {
  Arguments a;
  bool options_ended = false;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      a.given.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      print_help(command, std::cout);
      return std::nullopt;
    } else if (arg == "--version") {
      std::cout << command.program << " " << EXAMPLE_VERSION << "\n";
      return std::nullopt;
    } else {
      const size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      const Option* option = option_named(command, name);
      if (!option) throw UsageError("unknown option " + name);
      if (a.has(name)) throw UsageError(name + " is given more than once");
      if (option->value_name.empty()) {
        if (equals != std::string::npos) throw UsageError(name + " is a switch, given alone");
        a.values[name] = "";
      } else if (equals != std::string::npos) {
        a.values[name] = arg.substr(equals + 1);
      } else if (k + 1 < argc) {
        a.values[name] = argv[++k];
      } else {
        throw UsageError(name + " needs a value");
      }
    }
  }
  if (a.given.size() < command.required.size()) throw UsageError(command.required[a.given.size()] + " is required");
  if (a.given.size() > command.required.size() + command.optional.size()) {
    throw UsageError("unexpected argument '" + a.given[command.required.size() + command.optional.size()] + "'");
  }
  return a;
}

// The message of a command line that cannot be read, and its status.
inline int usage_failure(const Command& command, const UsageError& error) {
  std::cerr << command.program << ": " << error.what() << "\nTry '" << command.program
            << " --help' for more information.\n";
  return 2;
}

// The command line read as `command` describes it, or nothing when the program should end at once:
// --help or --version answered (`status` 0), or a line that cannot be read reported (`status` 2).
inline std::optional<Arguments> read_command_line(const Command& command, int argc, char** argv, int& status) {
  status = 0;
  try {
    return parse(command, argc, argv);
  } catch (const UsageError& e) {
    status = usage_failure(command, e);
    return std::nullopt;
  }
}

}  // namespace example
