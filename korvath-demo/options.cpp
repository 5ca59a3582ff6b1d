// The command line of korvath-demo, read with the programs' shared parser.
#include "korvath-demo/options.h"

#include "host/key_script.h"
#include "support/command_line.h"
#include "support/error.h"

namespace demo {

namespace {

constexpr const char* kSummary =
    "Plays the fighting-game demo: a title, then a fighter who plays one move for each digit key.\n"
    "Keys: 1 to 9 play the moves, 4 and 6 walk, Q ends. In the window: Pause stops the PC until the next\n"
    "key; Ctrl+F11 and Ctrl+F12 lower and raise the pace; F12 (or PrintScreen) saves the picture as the PC\n"
    "shows it, 320 by 200, and Shift+F12 the picture as the window shows it, both as korvath-NNNN.png in\n"
    "--shot-dir, never overwriting; Alt+Enter toggles full screen.\n"
    "Gamepad (plugged in at any time): d-pad or left stick walks (6 and 4); X punch (7), Y high kick (9),\n"
    "A low kick (3), B middle kick (2), left shoulder low punch (1), right shoulder spinning kick (8),\n"
    "either trigger throws (5); Start ends (Q).";

constexpr const char* kKeyScriptHelp =
    "Key scripts (--keys): one key for each character (a character no key of the PC keyboard types is\n"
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

CLI::Validator scaling_mode() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (host::scaling_named(text)) return {};
        return "sharp, integer or nearest, not '" + text + "'";
      },
      "", "scaling");
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::ostream& out) {
  Options o;
  o.window.title = "Korvath 2";  // the game's name
  std::string dir, record;
  support::CommandLine line("korvath-demo", kSummary);
  CLI::App& app = line.app();
  app.add_flag("--headless", o.headless, "run without a window, even when a display is there");
  app.add_option("--dir", dir, "mount DIR as the program's current directory (drive C:); default: the current one")
      ->type_name("DIR")
      ->check(support::existing_directory());
  app.add_option("--keys", o.run.keys, "type these keys, headless or in the window (see below)")
      ->type_name("KEYS")
      ->check(key_script());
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
                 "window: where F12 and Shift+F12 write their screenshots (default: the current one)")
      ->type_name("DIR")
      ->check(support::existing_directory());
  support::add_whole_number(app, "--scale", o.window.scale,
                            "window: start with each pixel row N screen rows high, at 4:3, 1 to 16 (3 gives 800 "
                            "by 600; default: the largest that fits the screen)",
                            1, 16);
  std::string scaling = host::scaling_name(o.window.scaling);
  app.add_option("--scaling", scaling,
                 "window: how pixels are scaled. sharp (default): each pixel the largest whole number of screen "
                 "pixels that fits, then smoothed to fill the exact 4:3 picture; integer: whole numbers of screen "
                 "pixels only, near 4:3, with borders; nearest: the exact 4:3 picture, each screen pixel the PC "
                 "pixel under its centre")
      ->type_name("MODE")
      ->check(scaling_mode());
  app.add_flag("--fullscreen", o.window.fullscreen, "window: start in full screen");
  support::add_whole_number(app, "--fps", o.run.fps,
                            "flipped pages a second, 0 to 1000 (default 10, near a PC of the time); 0: as fast as "
                            "possible",
                            0, 1000);
  app.add_flag("--mute", o.window.mute, "no beep");
  app.add_flag("--check-window", o.check_window,
               "say whether a window can open here, and why not, without running the demo: status 0 when it "
               "can, 1 when it cannot");
  app.footer(kKeyScriptHelp);
  if (!line.parse(args, out)) return std::nullopt;
  o.window.scaling = *host::scaling_named(scaling);
  o.run.drive_c = dir;
  o.run.record = record;
  o.run.record_sound = record_sound;
  return o;
}

}  // namespace demo
