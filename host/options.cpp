// Parsing the command line of korvath-demo.
#include "host/options.h"

#include <stdexcept>

namespace host {

namespace {

// Reads the whole of value as a decimal number and accepts it from low to high, both ends
// included. Everything else, text and numbers too big for an int alike, ends in the same
// std::invalid_argument, which names the option and its range.
int parse_int(const std::string& option, const std::string& value, int low, int high) {
  size_t used = 0;
  int number = 0;
  try {
    number = std::stoi(value, &used);
  } catch (const std::exception&) {
    // Zero characters used cannot match the length of a non-empty value, so a failed conversion
    // falls into the refusal below.
    used = 0;
  }
  // std::stoi stops quietly at the first character that is no digit: "12x" gives 12 with 2 of 3
  // characters used, and the length check refuses it. The empty value needs its own test, since
  // there 0 used equals a length of 0.
  if (used != value.size() || value.empty() || number < low || number > high) {
    throw std::invalid_argument(option + " takes a whole number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not '" + value + "'");
  }
  return number;
}

// The modes are spelt out by hand in the message, so a mode added to scaling_named has to be added
// here too.
Scaling parse_scaling(const std::string& value) {
  if (const auto scaling = scaling_named(value)) return *scaling;
  throw std::invalid_argument("--scaling takes sharp, integer or nearest, not '" + value + "'");
}

}  // namespace

std::string usage() {
  // A raw string, printed with its line breaks and spacing as they stand. Nothing ties it to
  // parse_options, so a change to an option there has to be made here as well.
  return R"(Usage: korvath-demo [options]

Plays the fighting-game demo: a title, then a fighter who plays one move for each digit key.
Keys: 1 to 9 play the moves, 4 and 6 walk, Q ends. In the window: Pause stops the PC until the next
key; Ctrl+F11 and Ctrl+F12 lower and raise the pace; F12 (or PrintScreen) saves the picture as the PC
shows it, 320 by 200, and Shift+F12 the picture as the window shows it, both as korvath-NNNN.png in
--shot-dir, never overwriting; Alt+Enter toggles full screen.

Options:
  --headless           run without a window, even when a display is there
  --dir DIR            mount DIR as the program's current directory (drive C:); default: the current one
  --keys KEYS          headless: type these keys, one character a key, {Left} {Right} {Up} {Down} {Home}
                       {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F10} for extended keys, {{ for a brace;
                       the run ends when they are used up and the program waits for more
  --trace FILE         write one JSON object a line for each key, frame and bell, and the end
  --screenshot FILE    write the last picture shown as a PNG when the run ends
  --record FILE.gif    record what the screen showed as an animated GIF
  --shot-dir DIR       window: where F12 and Shift+F12 write their screenshots (default: the current one)
  --scale N            window: start with each pixel row N screen rows high, at 4:3 (3 gives 800 by 600;
                       default: the largest that fits the screen)
  --scaling MODE       window: how pixels are scaled. sharp (default): each pixel the largest whole number
                       of screen pixels that fits, then smoothed to fill the exact 4:3 picture; integer:
                       whole numbers of screen pixels only, near 4:3, with borders; nearest: the exact 4:3
                       picture, each screen pixel the PC pixel under its centre
  --fullscreen         window: start in full screen
  --fps N              flipped pages a second (default 10, near a PC of the time); 0: as fast as possible
  --mute               no beep
  --help               this text
  --version            the program's version
)";
}

// Goes through the arguments once, from left to right, starting from the defaults of Options. An
// option given twice keeps its last value, and the first bad argument throws.
Options parse_options(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      // Moving i on here makes the loop pass over the value. The next argument is taken whatever
      // it looks like: "--dir --mute" sets the directory to "--mute" and leaves the sound on.
      return args[++i];
    };
    // The name has to match in full, so "--fps=10" is an unknown option; the value comes as an
    // argument of its own.
    if (a == "--headless") o.headless = true;
    else if (a == "--dir") o.dir = value();
    else if (a == "--keys") o.keys = value();
    else if (a == "--trace") o.trace = value();
    else if (a == "--screenshot") o.screenshot = value();
    else if (a == "--record") o.record = value();
    else if (a == "--shot-dir") o.shot_dir = value();
    else if (a == "--scale") o.scale = parse_int(a, value(), 1, 16);
    else if (a == "--scaling") o.scaling = parse_scaling(value());
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--fps") o.fps = parse_int(a, value(), 0, 1000);
    else if (a == "--mute") o.mute = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else throw std::invalid_argument("unknown option '" + a + "' (see --help)");
  }
  return o;
}

}  // namespace host
