// Command-line reading of mcstool: the subcommand, its file arguments and its options.
#include "tools/mcstool/mcstool.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "tools/mcstool/commands.h"
#include "tools/mcstool/output_file.h"

namespace tools {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  mcstool info FILE.MCS\n"
    "  mcstool to-png FILE.MCS [--palette FILE.MCC] [--frame N] OUT.png\n"
    "  mcstool from-png IN.png [--offset X,Y] OUT.MCS\n"
    "  mcstool palette IN.png OUT.MCC\n"
    "  mcstool palette IN.MCC OUT.png\n"
    "  mcstool screen IN.SCR|IN.PCX OUT.png\n"
    "  mcstool screen IN.png OUT.SCR\n"
    "  mcstool sheet DIR [--palette FILE.MCC] [--scale N] OUT.png\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  std::string command;
  std::vector<std::string> files;
  std::map<std::string, std::string> options;

  std::optional<std::string> option(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional{it->second};
  }
};

CommandLine parse(const std::vector<std::string>& args, const std::vector<std::string>& known_options) {
  if (args.empty()) throw UsageError("no command given");
  CommandLine line;
  line.command = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      line.files.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw UsageError("--" + name + " needs a value");
    }
    if (std::find(known_options.begin(), known_options.end(), name) == known_options.end()) {
      throw UsageError(line.command + " has no option --" + name);
    }
    line.options[name] = value;
  }
  return line;
}

long parse_number(std::string_view text, long low, long high, const std::string& what) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError(what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", not \"" + std::string(text) + "\"");
  }
  return value;
}

Offset parse_offset(const std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) throw UsageError("--offset takes X,Y, not \"" + text + "\"");
  return {static_cast<int16_t>(parse_number(std::string_view(text).substr(0, comma), -32768, 32767, "the x offset")),
          static_cast<int16_t>(parse_number(std::string_view(text).substr(comma + 1), -32768, 32767, "the y offset"))};
}

void expect_files(const CommandLine& line, size_t count) {
  if (line.files.size() != count) {
    throw UsageError(line.command + " takes " + std::to_string(count) + " file names, " +
                     std::to_string(line.files.size()) + " given");
  }
}

std::optional<path> optional_path(const std::optional<std::string>& text) {
  return text ? std::optional<path>(*text) : std::nullopt;
}

void run(const std::vector<std::string>& args, std::ostream& out) {
  const std::string command = args.empty() ? "" : args[0];
  if (command == "info") {
    const CommandLine line = parse(args, {});
    expect_files(line, 1);
    command_info(line.files[0], out);
  } else if (command == "to-png") {
    const CommandLine line = parse(args, {"palette", "frame"});
    expect_files(line, 2);
    const int frame = static_cast<int>(parse_number(line.option("frame").value_or("0"), 0, 4095, "--frame"));
    command_to_png(line.files[0], optional_path(line.option("palette")), frame, line.files[1]);
  } else if (command == "from-png") {
    const CommandLine line = parse(args, {"offset"});
    expect_files(line, 2);
    command_from_png(line.files[0], line.files[1], parse_offset(line.option("offset").value_or("0,0")));
  } else if (command == "palette") {
    const CommandLine line = parse(args, {});
    expect_files(line, 2);
    command_palette(line.files[0], line.files[1]);
  } else if (command == "screen") {
    const CommandLine line = parse(args, {});
    expect_files(line, 2);
    command_screen(line.files[0], line.files[1]);
  } else if (command == "sheet") {
    const CommandLine line = parse(args, {"palette", "scale"});
    expect_files(line, 2);
    const int scale = static_cast<int>(parse_number(line.option("scale").value_or("2"), 1, 8, "--scale"));
    command_sheet(line.files[0], optional_path(line.option("palette")), scale, line.files[1]);
  } else {
    throw UsageError(command.empty() ? "no command given" : "no command \"" + command + "\"");
  }
}

}  // namespace

int run_mcstool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    run(args, out);
    return 0;
  } catch (const UsageError& e) {
    err << "mcstool: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const ToolError& e) {
    err << "mcstool: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "mcstool: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace tools
