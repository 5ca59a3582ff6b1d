// The house conventions over CLI11, and the reporter every program ends through.
#include "support/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <iostream>
#include <regex>
#include <sstream>

#include "support/error.h"

#ifndef KORVATH_VERSION
#error "KORVATH_VERSION is set by the build"
#endif

namespace support {

namespace {

constexpr size_t kOptionColumn = 26;
constexpr size_t kLineWidth = 100;

// Option descriptions wrapped at word breaks to the line width; CLI11 indents each continuation.
class HouseFormatter : public CLI::Formatter {
 public:
  std::string make_option_desc(const CLI::Option* option) const override {
    return wrap(CLI::Formatter::make_option_desc(option), kLineWidth - kOptionColumn);
  }

  // A positional argument's name says what it is; CLI11 would add its type and REQUIRED.
  std::string make_option_opts(const CLI::Option* option) const override {
    return option->nonpositional() ? CLI::Formatter::make_option_opts(option) : std::string();
  }

  static std::string wrap(const std::string& text, size_t width) {
    std::istringstream words(text);
    std::string out, word;
    size_t line = 0;
    while (words >> word) {
      if (line > 0 && line + 1 + word.size() > width) {
        out += '\n';
        line = 0;
      } else if (line > 0) {
        out += ' ';
        ++line;
      }
      out += word;
      line += word.size();
    }
    return out;
  }
};

void apply_house_style(CLI::App& app) {
  app.set_help_flag("-h,--help", "show this help and exit");
  app.get_formatter()->column_width(kOptionColumn);
  app.get_formatter()->label("OPTIONS", "options");
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.get_formatter()->label("Positionals", "Arguments");
}

// CLI11 starts its sentences with a capital; ours are parts of "PROGRAM: message". Names stay as they are.
std::string lower_first(std::string text) {
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1]))) {
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

// A word that reads as an option: a dash and more, but not "--" and not a negative number.
bool looks_like_option(const std::string& word) {
  if (word.size() < 2 || word[0] != '-' || word == "--") return false;
  return !(std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}

// The word to blame among the arguments CLI11 could not place: an unknown option before a stray name.
// Whatever follows "--" is a name, never an option.
std::string unexpected_argument(const std::vector<std::string>& words) {
  std::string stray;
  bool options_ended = false;
  for (const std::string& word : words) {
    if (word == "--") {
      options_ended = true;
    } else if (!options_ended && looks_like_option(word)) {
      return "unknown option " + word.substr(0, word.find('='));
    } else if (stray.empty()) {
      stray = word;
    }
  }
  return "unexpected argument '" + stray + "'";
}

std::vector<std::string> words_of(const std::string& listed) {
  std::istringstream in(listed);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// An unknown option among the words CLI11 set aside, or nothing: it is the first fault to name, even when
// an argument is missing too ("txtpreview --no-such-option" is not a missing TEXT).
std::optional<std::string> unknown_option(const std::vector<std::string>& set_aside) {
  bool options_ended = false;
  for (const std::string& word : set_aside) {
    if (word == "--") options_ended = true;
    if (!options_ended && looks_like_option(word)) return "unknown option " + word.substr(0, word.find('='));
  }
  return std::nullopt;
}

// "--keys=" is the empty value, as "--keys ''" is; CLI11 would take it for a missing one.
std::vector<std::string> with_empty_values_apart(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  bool options_ended = false;
  for (const std::string& arg : args) {
    options_ended = options_ended || arg == "--";
    if (!options_ended && arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.back() == '=' &&
        arg.find('=') == arg.size() - 1) {
      out.push_back(arg.substr(0, arg.size() - 1));
      out.emplace_back();
    } else {
      out.push_back(arg);
    }
  }
  return out;
}

// Every option and switch taken once: a second --scale is a fault to name, not a choice to make for the
// user (CLI11 would keep the last switch silently).
void refuse_repeats(CLI::App& app) {
  for (CLI::Option* option : app.get_options()) {
    if (option->get_name() != "--help" && option->get_name() != "--version" && option->nonpositional()) {
      option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
  }
  for (CLI::App* command : app.get_subcommands({})) refuse_repeats(*command);
}

// The subcommand being read when the parse stopped, or the program itself.
CLI::App* command_in_progress(CLI::App& app) {
  for (CLI::App* command : app.get_subcommands({})) {
    if (command->count() > 0) return command_in_progress(*command);
  }
  return &app;
}

}  // namespace

std::string version_line(std::string_view program) { return std::string(program) + " " + KORVATH_VERSION; }

CommandLine::CommandLine(std::string program, std::string summary) : app_(std::move(summary), program) {
  app_.formatter(std::make_shared<HouseFormatter>());
  apply_house_style(app_);
  app_.set_version_flag("--version", version_line(program), "show the version and exit");
}

bool CommandLine::parse(const std::vector<std::string>& args, std::ostream& out) {
  const std::vector<std::string> spelt = with_empty_values_apart(args);
  std::vector<std::string> reversed(spelt.rbegin(), spelt.rend());  // CLI11 takes them last first
  refuse_repeats(app_);
  try {
    app_.parse(reversed);
    return true;
  } catch (const CLI::Success& asked) {  // --help or --version
    app_.exit(asked, out, out);
    return false;
  } catch (const CLI::ParseError& error) {
    CLI::App* command = command_in_progress(app_);
    const std::string name = command == &app_ ? std::string() : command->get_name();
    std::vector<std::string> set_aside = app_.remaining();
    if (command != &app_) {
      const std::vector<std::string> own = command->remaining();
      set_aside.insert(set_aside.begin(), own.begin(), own.end());
    }
    if (const std::optional<std::string> unknown = unknown_option(set_aside)) throw korvath::UsageError(*unknown, name);
    throw korvath::UsageError(usage_message(error), name);
  }
}

CLI::App* add_command(CLI::App& app, const std::string& name, const std::string& summary) {
  CLI::App* command = app.add_subcommand(name, summary);
  command->group("Commands");
  apply_house_style(*command);
  return command;
}

CLI::Validator whole_number(long low, long high) {
  const std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        const bool whole = !text.empty() && error == std::errc{} && end == text.data() + text.size();
        if (whole && value >= low && value <= high) return {};
        return range + ", not '" + text + "'";
      },
      "", "whole number");
}

CLI::Validator existing_directory() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::error_code error;
        if (std::filesystem::is_directory(text, error)) return {};
        if (std::filesystem::exists(text, error)) return "'" + text + "' is not a directory";
        return "no directory '" + text + "'";
      },
      "", "existing directory");
}

std::string usage_message(const CLI::ParseError& error) {
  const std::string text = error.what();
  std::smatch match;
  // "--dir: 1 required DIR missing"
  static const std::regex missing_value(R"(^(\S+): \d+ required .* missing$)");
  if (std::regex_match(text, match, missing_value)) return match[1].str() + " needs a value";
  // "The following argument(s) was/were not expected: a b", after "COMMAND: " in a subcommand
  static const std::regex extras(R"(^(?:\S+: )?The following arguments? (?:was|were) not expected: (.*)$)");
  if (std::regex_match(text, match, extras)) return unexpected_argument(words_of(match[1].str()));
  // "--scale: At Most 1 required but received 2": an option given twice
  static const std::regex repeated(R"(^(\S+): At Most 1 required but received \d+$)");
  if (std::regex_match(text, match, repeated)) return match[1].str() + " is given more than once";
  // "Could not convert: --headless = maybe": a flag given a value it cannot take
  static const std::regex not_converted(R"(^Could not convert: (\S+) = (.*)$)");
  if (std::regex_match(text, match, not_converted)) {
    return match[1].str() + " is a switch, given alone (or =true, =false), not '" + match[2].str() + "'";
  }
  if (error.get_name() == "RequiredError" && text == "A subcommand is required") return "no command given";
  return lower_first(text);
}

int run_reporting(std::string_view program, std::ostream& err, const std::function<int()>& body) {
  try {
    const int status = body();
    // What the program wrote to standard output must have arrived: a full disk is a failure too.
    if (!std::cout.flush()) throw korvath::Error("cannot write to standard output");
    return status;
  } catch (const korvath::UsageError& e) {
    const std::string help = std::string(program) + (e.command().empty() ? "" : " " + e.command()) + " --help";
    err << program << ": " << e.what() << "\n" << "Try '" << help << "' for more information.\n";
    return 2;
  } catch (const std::exception& e) {
    err << program << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace support
