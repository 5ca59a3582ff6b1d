// The command line of korvath-demo, read with the programs' shared parser.
#include "korvath-demo/options.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "host/key_bindings.h"
#include "host/key_script.h"
#include "korvath-demo/settings_file.h"
#include "support/command_line.h"
#include "support/error.h"
#include "support/input_file.h"

namespace demo {

namespace {

// Turns the command line, and for a window run the settings file, into one Options value. The
// arguments are parsed once alone, which finds the settings file and whether a window is wanted;
// the file's usable entries are then put before them as ordinary arguments and the whole is parsed
// again by the same code. A bad entry costs only a warning, where a bad argument is an error. The
// validators only check text; scalings, sizes, places and bindings are converted after the parse,
// by the functions that checked them.
constexpr const char* kSummary =
    "Plays the fighting-game demo: a title, then a fighter who plays one move for each digit key.\n"
    "Keys: 1 to 9 play the moves, 4 and 6 walk, Q ends. In the window: F1 shows the keys over the picture;\n"
    "Pause stops the PC until the next key; F11 changes the scaling; Ctrl+F11 and Ctrl+F12 lower and raise\n"
    "the pace; Ctrl+F8 turns the sound off and on, Ctrl+F9 and Ctrl+F10 make it quieter and louder; F12 (or\n"
    "PrintScreen) saves the picture as the PC shows it, 320 by 200, and Shift+F12 the picture as the window\n"
    "shows it, both as korvath-NNNN.png in --shot-dir, never overwriting; Alt+F12 starts and ends a\n"
    "recording (korvath-NNNN.gif there); Alt+Enter toggles full screen. The window keeps what you change\n"
    "in a settings file (--settings), read at the next start.\n"
    "Gamepad (plugged in at any time): d-pad or left stick walks (6 and 4); X punch (7), Y high kick (9),\n"
    "A low kick (3), B middle kick (2), left shoulder low punch (1), right shoulder spinning kick (8),\n"
    "either trigger throws (5); Start ends (Q).";

constexpr const char* kKeyScriptHelp =
    "Key scripts (--keys, --keys-file): one key for each character (a character no key of the PC keyboard types is\n"
    "refused); {Left} {Right} {Up} {Down} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F10} name the\n"
    "extended keys, in any case, and {{ types a brace. The script starts when the program first reads its\n"
    "keyboard; each key is typed when the program finds its keyboard empty, in the window as headless.\n"
    "A headless run ends when the program ends, at {end}, at --frames, or once the keys are used up and\n"
    "the program has sat idle for a second (waiting for a key, its picture unchanged).\n"
    "  {wait N}             let N PC frames (70 a second) pass before going on: {wait 140}6 holds the\n"
    "                       title two seconds, then walks\n"
    "  {burst}KEYS{/burst}  type KEYS all at once, as a player hammering keys while a move plays: the\n"
    "                       buffer keeps 15, and the keyboard beeps for each key after that and drops it\n"
    "  {down K} {up K}      press key K and hold it (it types once, as a key going down does), let it go;\n"
    "                       K is a character or a name: Left, Space, Enter, Esc, Shift, Ctrl, Alt ...\n"
    "  {hold K N}           {down K}{wait N}{up K}\n"
    "  {end}                end the run here (in lower case: {End} is the End key)\n"
    "Example: 1{wait 5}{burst}33333333333333333333{/burst} types 20 low kicks during a low punch.";

// A key script is checked as the command line is read, so that a bad one is a usage error.
CLI::Validator key_script() {
  // CLI11 takes an empty string from a validator as acceptance and other text as the reason for
  // refusal, so the parser's exception is turned into its message here. The parsed script is
  // dropped and the option keeps the text.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        try {
          host::parse_key_script(text);
          return {};
        } catch (const korvath::Error& e) {
          return e.what();
        }
      },
      "", "key script");
}

// The longest script a file may hold: a few million keys, far more than a command line takes.
constexpr uint64_t kLongestScriptFile = 16 << 20;

// A script from a file is checked as --keys checks its text: a bad one is a usage error naming the file.
std::string script_from_file(const std::string& path) {
  const std::vector<uint8_t> bytes = support::read_input_file(path, {kLongestScriptFile, "a key script"});
  std::string text(bytes.begin(), bytes.end());
  // The parse is only a check, as the text itself is returned. parse_arguments calls this after
  // the command line is parsed, where no validator can report a fault, so the error is thrown as a
  // UsageError with the option and path in front.
  try {
    host::parse_key_script(text);
  } catch (const korvath::Error& e) {
    throw korvath::UsageError("--keys-file " + path + ": " + e.what());
  }
  return text;
}

CLI::Validator scaling_mode() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (host::scaling_named(text)) return {};
        return "sharp, integer or nearest, not '" + text + "'";
      },
      "", "scaling");
}

// Two whole numbers with a separator between them, as the window's size (800x600) and place (240,212).
std::optional<std::pair<int, int>> number_pair(const std::string& text, char separator) {
  int first = 0, second = 0;
  char between = 0, rest = 0;
  // The fourth conversion is there to fail: 800x600 fills three and matches, while 800x600p fills
  // four and 800 only one, and both are refused. An empty text fills none, so an option that was
  // not given comes out as nothing. %d also takes a sign, which places need and window_size rules
  // out by its range.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &first, &between, &second, &rest) != 3 || between != separator) {
    return std::nullopt;
  }
  return std::pair{first, second};
}

CLI::Validator window_size() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const auto size = number_pair(text, 'x');
        if (size && size->first >= 1 && size->second >= 1 && size->first <= 32768 && size->second <= 32768) return {};
        return "WIDTHxHEIGHT in screen pixels (800x600), not '" + text + "'";
      },
      "", "window size");
}

CLI::Validator window_place() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const auto place = number_pair(text, ',');
        // Unlike a size, a place may be zero or negative: -200,0 passes, and both coordinates may
        // run from -32768 to 32768.
        if (place && std::abs(place->first) <= 32768 && std::abs(place->second) <= 32768) return {};
        return "X,Y of the window's top left corner on the screen (240,212), not '" + text + "'";
      },
      "", "window place");
}

CLI::Validator key_binding() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        try {
          host::parse_key_binding(text);
          return {};
        } catch (const korvath::Error& e) {
          return e.what();
        }
      },
      "", "key binding");
}

// The demo's keys, for the window's help.
const std::vector<std::string> kDemoKeys = {
    "6, 4           walk right, left",
    "9, 7           high kick, punch",
    "3, 8           low kick, spinning kick",
    "2, 1           middle kick, low punch",
    "5              throw",
    "Q              end",
};

// The command line alone, without the settings file.
std::optional<Options> parse_arguments(const std::vector<std::string>& args, std::ostream& out) {
  // Fresh on each call, since parse_options may call this twice and settings_arguments calls it
  // for each entry it tries; nothing may carry over from one parse to the next.
  Options o;
  o.window.title = "Korvath 2";  // the game's name
  o.window.program_keys = kDemoKeys;
  // The parser keeps references to these and to the other locals bound below and fills them during
  // line.parse, so they must live until then. The fields they end up in have other types and are
  // set after the parse.
  std::string dir, record, size, place;
  std::vector<std::string> bindings;
  support::CommandLine line("korvath-demo", kSummary);
  CLI::App& app = line.app();
  app.add_flag("--headless", o.headless, "run without a window, even when a display is there");
  CLI::Option* dir_option =
      app.add_option("--dir", dir, "mount DIR as the program's current directory (drive C:); default: the current one")
          ->type_name("DIR")
          ->check(support::existing_directory());
  app.add_flag("--sample-data", o.sample_data,
               "mount the sample data set that came with the program (PREFIX/share/korvath/data beside an "
               "installed korvath-demo, else the build's) in place of --dir")
      ->excludes(dir_option);
  CLI::Option* keys = app.add_option("--keys", o.run.keys, "type these keys, headless or in the window (see below)")
                         ->type_name("KEYS")
                         ->check(key_script());
  std::string keys_file;
  app.add_option("--keys-file", keys_file,
                 "type the key script in FILE, as --keys types its text (for a script longer than a command "
                 "line takes)")
      ->type_name("FILE")
      ->excludes(keys);
  app.add_option("--trace", o.run.trace,
                 "write one JSON object a line for each key, frame, bell and tone, and the end (a file only when "
                 "the run ends; a FIFO line by line)")
      ->type_name("FILE");
  app.add_option("--screenshot", o.screenshot, "write the last picture shown as a PNG when the run ends")
      ->type_name("FILE.png");
  app.add_option("--record", record, "record what the screen showed as an animated GIF")->type_name("FILE.gif");
  std::string record_sound;
  app.add_option("--record-sound", record_sound, "record what the speaker played as a WAV file, in PC time")
      ->type_name("FILE.wav");
  support::add_whole_number(app, "--frames", o.run.frames,
                            "end the run once N frames (70 a second) have been displayed; 0: no limit", 0,
                            1'000'000'000);
  app.add_option("--shot-dir", o.window.shot_dir,
                 "window: where F12, Shift+F12 and Alt+F12 write their screenshots and recordings (default: the "
                 "current one)")
      ->type_name("DIR")
      ->check(support::existing_directory());
  support::add_whole_number(app, "--scale", o.window.scale,
                            "window: start with each pixel row N screen rows high, at 4:3, 1 to 16 (3 gives 800 "
                            "by 600; default: the largest that fits the screen, and never larger)",
                            1, 16);
  app.add_option("--window-size", size, "window: start at this size (default: as --scale)")
      ->type_name("WIDTHxHEIGHT")
      ->check(window_size());
  app.add_option("--window-place", place, "window: start with its top left corner here (default: centred)")
      ->type_name("X,Y")
      ->check(window_place());
  // Starts as the default mode's name, so that the conversion after the parse has a name to read
  // even when --scaling is not given.
  std::string scaling = host::scaling_name(o.window.scaling);
  app.add_option("--scaling", scaling,
                 "window: how pixels are scaled. sharp (default): each pixel the largest whole number of screen "
                 "pixels that fits, then smoothed to fill the exact 4:3 picture; integer: whole numbers of screen "
                 "pixels only, near 4:3, with borders; nearest: the exact 4:3 picture, each screen pixel the PC "
                 "pixel under its centre")
      ->type_name("MODE")
      ->check(scaling_mode());
  // These negations have variables of their own and are applied after the parse, so --no-mute wins
  // over --mute whichever comes first.
  bool no_gpu = false, no_fullscreen = false, no_mute = false;
  app.add_flag("--no-gpu", no_gpu,
               "window: scale the picture on the CPU even where the GPU could (a driver that draws it wrong)");
  app.add_flag("--fullscreen", o.window.fullscreen, "window: start in full screen");
  app.add_flag("--no-fullscreen", no_fullscreen, "window: start in a window (over a settings file's full screen)");
  support::add_whole_number(app, "--fps", o.run.fps,
                            "flipped pages a second, 0 to 1000 (default 10, near a PC of the time); 0: as fast as "
                            "the display allows",
                            0, 1000);
  app.add_flag("--mute", o.window.mute, "no beep");
  app.add_flag("--no-mute", no_mute, "window: the beep (over a settings file's mute)");
  support::add_whole_number(app, "--volume", o.window.volume, "window: the beep's loudness, 0 to 100 per cent (default 100)",
                            0, 100);
  app.add_option("--bind", bindings,
                 "window: the key at one place types as the PC key at another, named as browsers name the keys' "
                 "places: --bind KeyD=Digit6 --bind KeyA=Digit4 walks on D and A (again for more keys)")
      ->type_name("KEY=KEY")
      ->check(key_binding());
  app.add_option("--settings", o.settings_file,
                 "window: the settings file to start from and to keep the window's changes in (default: "
                 "korvath/korvath-demo.conf in $XDG_CONFIG_HOME, or in ~/.config)")
      ->type_name("FILE");
  app.add_flag("--check-window", o.check_window,
               "say whether a window can open here, and why not, without running the demo: status 0 when it "
               "can, 1 when it cannot");
  app.footer(kKeyScriptHelp);
  if (!line.parse(args, out)) return std::nullopt;
  if (!keys_file.empty()) o.run.keys = script_from_file(keys_file);
  // The dereference relies on scaling_mode having refused unknown names during the parse.
  o.window.scaling = *host::scaling_named(scaling);
  o.window.gpu = !no_gpu;
  if (no_fullscreen) o.window.fullscreen = false;
  if (no_mute) o.window.mute = false;
  // An option left out leaves its text empty, number_pair then gives nothing, and the window keeps
  // its default size or place.
  if (const auto pair = number_pair(size, 'x')) o.window.size = host::WindowSize{pair->first, pair->second};
  if (const auto pair = number_pair(place, ',')) o.window.position = host::ScreenPoint{pair->first, pair->second};
  // Taken in the order given, so a key bound twice keeps its last binding: KeyD=Digit6 and then
  // KeyD=Digit4 leaves KeyD typing as Digit4.
  for (const std::string& binding : bindings) {
    const host::KeyBinding bound = host::parse_key_binding(binding);
    o.window.keys[bound.from] = bound.to;
  }
  o.run.drive_c = dir;
  o.run.record = record;
  o.run.record_sound = record_sound;
  return o;
}

// The long options given on the command line, by name; the negations count as their options, and
// --scale as the window's size.
std::set<std::string> options_given(const std::vector<std::string>& args) {
  // Works on the raw arguments, as a parsed Options does not tell an option given at its default
  // value from one left out: --volume=100 must still override a saved volume.
  std::set<std::string> names;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.rfind("--", 0) != 0) continue;
    // The length is the position of '=' less the two dashes: in --scale=3 it stands at 7, so 5
    // characters are taken, scale. With no '=' the rest of the argument is the name.
    std::string name = arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
    if (name.rfind("no-", 0) == 0) name = name.substr(3);
    // Both decide how large the window starts, so a saved window-size must not be passed along
    // with a --scale from the command line.
    if (name == "scale") name = "window-size";
    names.insert(name);
  }
  return names;
}

// The settings file's entries as arguments, leaving out those the command line gives and, with a
// warning naming the line, those that cannot be read.
std::vector<std::string> settings_arguments(const std::filesystem::path& file, const std::set<std::string>& given,
                                            std::ostream& warnings) {
  const SettingsRead read = read_settings(file);
  for (const std::string& problem : read.problems) warnings << "korvath-demo: " << problem << "; the line is left out\n";
  std::vector<std::string> arguments;
  for (const SettingsEntry& entry : read.entries) {
    // The parser would accept the name of an option that is no setting, so is_settings_entry alone
    // decides which of them a settings file may use.
    if (!is_settings_entry(entry.name)) {
      warnings << "korvath-demo: " << file.string() << ":" << entry.line << ": '" << entry.name
               << "' is not a setting; the line is left out\n";
      continue;
    }
    // Comes before the trial parse, so a saved value that the command line overrides draws no
    // warning even if it is bad. One use of an option leaves out all entries of that name.
    if (given.count(entry.name)) continue;
    // One argument with '=' keeps the value attached, so that a place such as -200,0 is not taken
    // for an option.
    const std::string argument = "--" + entry.name + "=" + entry.value;
    try {
      std::ostringstream ignored;
      // Each entry is parsed alone, its result and output thrown away, to see whether it is
      // accepted. In the joint parse one bad entry would fail the whole command line, and the
      // error could not be tied to its line in the file.
      parse_arguments({argument}, ignored);
      arguments.push_back(argument);
    } catch (const korvath::Error& e) {
      warnings << "korvath-demo: " << file.string() << ":" << entry.line << ": " << e.what() << "; the line is left out\n";
    }
  }
  return arguments;
}

}  // namespace

// The first parse reports a wrong command line before the settings file is read, and its result
// says where that file is. Entries that cannot be used go to warnings and do not stop the run.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::ostream& out, std::ostream& warnings) {
  std::optional<Options> options = parse_arguments(args, out);
  // A headless run and --check-window neither read the settings nor keep changes, so what a player
  // saved does not alter a script's run.
  if (!options || options->headless || options->check_window) return options;
  // A window's run starts from the settings the player last had, which the command line overrides.
  const std::filesystem::path file = options->settings_file.empty() ? default_settings_path() : options->settings_file;
  std::vector<std::string> arguments = settings_arguments(file, options_given(args), warnings);
  if (arguments.empty()) {
    options->window.changed = keep_settings_in(file, warnings);
    return options;
  }
  // The command line comes last, but overriding does not rest on the order: entries it gives were
  // already left out, so an option such as --volume does not turn up twice.
  arguments.insert(arguments.end(), args.begin(), args.end());
  // Replaces the first Options whole, so changed has to be set after it. The result is used
  // without a test because the same command line already gave a value in the first parse.
  options = parse_arguments(arguments, out);
  options->window.changed = keep_settings_in(file, warnings);
  return options;
}

}  // namespace demo
