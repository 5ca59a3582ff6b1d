// Command-line reading of mcstool: one subcommand, its file arguments and its options.
#include "tools/mcstool/mcstool.h"

#include <algorithm>
#include <functional>

#include "support/command_line.h"
#include "support/error.h"
#include "tools/mcstool/commands.h"

namespace tools {
namespace {

// Commands are registered first, each paired with an action, and the action runs only after the
// whole line has been parsed. The options write into one Values object that the actions read
// later, so it has to outlive both the parser and the actions. run checks the first word itself
// before parsing, to give clearer messages than the parser would, and that check relies on the
// commands being registered already. Misuse is thrown as UsageError and leaves through
// run_reporting.
constexpr const char* kSummary =
    "Converts the library's frame files (.MCS), palette files (.MCC) and screen files (raw .SCR, .PCX)\n"
    "to and from PNG pictures, and draws contact sheets of a data set. 'mcstool help COMMAND' or\n"
    "'mcstool COMMAND --help' describes one command.";

constexpr const char* kOffsetSyntax = "X,Y";

// Splits at the first comma, so "-12,40" gives x -12 and y 40.
Offset parse_offset(const std::string& text) {
  const size_t comma = text.find(',');
  auto coordinate = [](std::string part, const char* axis) {
    // The validator returns a complaint, or an empty string when the text is acceptable. Checking
    // first means stol gets a number and the narrowing to 16 bits loses nothing.
    if (!support::whole_number(-32768, 32767)(part).empty()) {
      throw korvath::UsageError(std::string("--offset: the ") + axis + " offset must be a whole number from -32768 to "
                                "32767, not '" + part + "'", "from-png");
    }
    return static_cast<int16_t>(std::stol(part));
  };
  // This must come before the substr calls: npos + 1 wraps to 0, and the whole text would be taken
  // for both coordinates.
  if (comma == std::string::npos) throw korvath::UsageError("--offset: takes X,Y, not '" + text + "'", "from-png");
  return {coordinate(text.substr(0, comma), "x"), coordinate(text.substr(comma + 1), "y")};
}

// One offset for every frame, or one for each.
std::vector<Offset> frame_offsets(const std::vector<std::string>& given, size_t frames) {
  std::vector<Offset> offsets;
  for (const std::string& text : given) offsets.push_back(parse_offset(text));
  // With no option given, a single 0,0 stands in and the next line repeats it for every picture.
  // Three pictures with one offset get three copies; three pictures with two offsets are refused.
  if (offsets.empty()) offsets.push_back({});
  if (offsets.size() == 1) return std::vector<Offset>(frames, offsets.front());
  if (offsets.size() != frames) {
    throw korvath::UsageError("--offset: given " + std::to_string(offsets.size()) + " times for " +
                              std::to_string(frames) + " pictures; give it once, or once for each picture");
  }
  return offsets;
}

// The command line's values, and for each command what it does with them once they are read.
struct Values {
  // Shared by several commands, which is sound because one run accepts exactly one command.
  std::string input, output;
  std::string palette;
  // The initial values here are the defaults the help texts promise; they remain when the option
  // is absent.
  int frame = 0;
  int scale = 2;
  std::vector<std::string> frames;  // from-png: the pictures, then the frame file
  std::vector<std::string> offsets;
  std::string topic;
};

// An empty string means the option was not given; palette_for then looks beside the frame file.
std::optional<path> optional_path(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<path>(text);
}

CLI::Option* add_file(CLI::App* command, const char* name, std::string& into, const char* what) {
  return command->add_option(name, into, what)->required();
}

// A command that draws frames in a palette into a PNG picture: to-png and sheet.
CLI::App* add_drawing_command(CLI::App& app, Values& v, const char* name, const char* summary, const char* input,
                              const char* input_is) {
  CLI::App* command = support::add_command(app, name, summary);
  add_file(command, input, v.input, input_is);
  add_file(command, "OUT.png", v.output, "the picture to write (- for standard output)");
  command->add_option("--palette", v.palette, "the palette file (default: ZELPAL.MCC beside the frames)")
      ->type_name("FILE.MCC");
  return command;
}

using Action = std::function<void()>;

bool is_command(const CLI::App& app, const std::string& name) {
  // The empty filter asks for every registered command; without an argument CLI11 would return
  // only those already parsed, and there are none before parsing.
  const auto commands = app.get_subcommands({});
  return std::any_of(commands.begin(), commands.end(), [&](const CLI::App* c) { return c->get_name() == name; });
}

// The actions capture app, v and out by reference and read the values when called, so all three
// must still exist then.
void add_commands(CLI::App& app, Values& v, std::ostream& out, std::vector<std::pair<CLI::App*, Action>>& actions) {
  CLI::App* info = support::add_command(app, "info", "show the header of each frame in a frame file");
  add_file(info, "FILE.MCS", v.input, "the frame file");
  actions.emplace_back(info, [&] { command_info(v.input, out); });

  CLI::App* to_png = add_drawing_command(app, v, "to-png", "write one frame of a frame file as an indexed PNG",
                                         "FILE.MCS", "the frame file");
  // The upper bound only limits what may be typed; command_to_png compares the number with the
  // frames the file really has.
  support::add_whole_number(*to_png, "--frame", v.frame, "the frame to write, from 0 (default 0)", 0, 4095);
  actions.emplace_back(to_png, [&] { command_to_png(v.input, optional_path(v.palette), v.frame, v.output); });

  CLI::App* from_png =
      support::add_command(app, "from-png", "make a frame file of one frame from each indexed PNG, in order");
  // A negative count means at least that many, so there is always one picture and one output name.
  from_png
      ->add_option("FILES", v.frames,
                   "the pictures IN.png, one or more (fully transparent entries become the transparent colour), "
                   "then the frame file OUT.MCS to write (- for standard output)")
      ->required()
      ->expected(-2);
  // Each --offset takes a single value, so the file names after it are not swallowed as further
  // offsets, and take_all keeps every repetition in order.
  from_png
      ->add_option("--offset", v.offsets,
                   "the frames' offset from the fighter's position (default 0,0): once for every frame, or once "
                   "for each, in order")
      ->type_name(kOffsetSyntax)
      ->allow_extra_args(false)
      ->take_all();
  actions.emplace_back(from_png, [&] {
    // The last name is the output, so it is left out of the pictures; with "a.png b.png out.MCS"
    // the offsets are matched against 2 pictures.
    const std::vector<path> pictures(v.frames.begin(), v.frames.end() - 1);
    command_from_png(pictures, v.frames.back(), frame_offsets(v.offsets, pictures.size()));
  });

  CLI::App* palette = support::add_command(app, "palette", "convert a palette: IN.png to OUT.MCC, or IN.MCC to OUT.png");
  add_file(palette, "IN", v.input, "an indexed PNG or a palette file");
  add_file(palette, "OUT", v.output, "the palette file or the PNG of 16 by 16 colour squares to write (- for "
           "standard output)");
  actions.emplace_back(palette, [&] { command_palette(v.input, v.output); });

  CLI::App* screen =
      support::add_command(app, "screen", "convert a screen: IN.SCR or IN.PCX to OUT.png, or IN.png to OUT.SCR");
  add_file(screen, "IN", v.input, "a raw screen file, a PCX picture or a 320 by 200 indexed PNG");
  add_file(screen, "OUT", v.output, "the PNG or raw screen file to write (- for standard output)");
  actions.emplace_back(screen, [&] { command_screen(v.input, v.output); });

  CLI::App* sheet = add_drawing_command(app, v, "sheet", "draw every frame of the frame files in DIR on one picture",
                                        "DIR", "the directory of frame files");
  support::add_whole_number(*sheet, "--scale", v.scale, "pixel size, 1 to 8 (default 2)", 1, 8);
  actions.emplace_back(sheet, [&] { command_sheet(v.input, optional_path(v.palette), v.scale, v.output); });

  CLI::App* help = support::add_command(app, "help", "describe mcstool, or one of its commands");
  help->add_option("COMMAND", v.topic, "the command to describe");
  actions.emplace_back(help, [&] {
    if (v.topic.empty()) {
      out << app.get_formatter()->make_help(&app, "mcstool", CLI::AppFormatMode::Normal);
      return;
    }
    // Tested first because get_subcommand throws CLI11's own exception for an unknown name.
    if (!is_command(app, v.topic)) throw korvath::UsageError("no command '" + v.topic + "'", "help");
    out << app.get_subcommand(v.topic)->help("mcstool");
  });
}

int run(std::vector<std::string> args, std::ostream& out) {
  // Before the command only --help and --version are options; "--" ends them, and the command follows.
  if (!args.empty() && args[0] == "--") args.erase(args.begin());
  support::CommandLine line("mcstool", kSummary);
  CLI::App& app = line.app();
  app.require_subcommand(1);
  Values values;
  std::vector<std::pair<CLI::App*, Action>> actions;
  // Has to precede the checks below, since is_command sees only registered commands.
  add_commands(app, values, out, actions);
  // CLI11 would only say that a command is required; name the word that is not one.
  if (!args.empty() && args[0].rfind('-', 0) != 0 && !is_command(app, args[0])) {
    throw korvath::UsageError("no command '" + args[0] + "'");
  }
  // Only the part before '=' is named: "--size=3" is reported as "--size". An empty command line
  // passes both checks and is left to the parser.
  if (!args.empty() && args[0].rfind('-', 0) == 0 && args[0] != "-h" && args[0] != "--help" && args[0] != "--version") {
    throw korvath::UsageError("unknown option " + args[0].substr(0, args[0].find('=')));
  }
  // A false result means there is no command left to carry out, and the run counts as successful.
  if (!line.parse(args, out)) return 0;
  // One command is required, so a single action runs here.
  for (const auto& [command, action] : actions) {
    if (command->parsed()) action();
  }
  return 0;
}

}  // namespace

// run is not given err: it reports trouble by throwing, and the error stream goes to run_reporting
// alone.
int run_mcstool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return support::run_reporting("mcstool", err, [&] { return run(args, out); });
}

}  // namespace tools
