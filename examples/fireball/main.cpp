// example_fireball: the game in a window when a display is there and --window is given, otherwise
// headless with the keys of --keys; what it shows, plays and does can be recorded.
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <korvath/host/runner.h>
#include <korvath/host/window.h>

#include "../command_line.h"
#include "fireball.h"

namespace {

// Parsing and the usage message both take this one table. The option names are matched as plain
// strings in settings_of and main, so renaming one here means renaming it there too.
const example::Command kCommandLine{
    .program = "example_fireball",
    .summary = "Fireballs fly at the sample fighter of DATA-DIR from both sides: the arrows (or 4 and 6) walk him\n"
               "while they are held, Space kicks the way he faces, Q or Esc ends. Headless with the keys of --keys,\n"
               "or in a window with --window.",
    .required = {"DATA-DIR"},
    .options = {{"--window", "", "play in a window when a display is there"},
                {"--keys", "KEYS", "a key script, as korvath-demo takes it (in the window too)"},
                {"--frames", "N", "end the run once N frames (70 a second) have been displayed"},
                {"--trace", "RUN.jsonl", "write the game's events, keys, tones and the end, a JSON object a line"},
                {"--record", "RUN.gif", "record what the screen showed as an animated GIF"},
                {"--record-sound", "RUN.wav", "record what the speaker played as a WAV file"},
                {"--screenshot", "OUT.png", "write the last picture shown as a PNG"}}};

// The game's events into the run's trace.
class TracedEvents final : public fireball::Events {
 public:
  explicit TracedEvents(host::TraceWriter& trace) : trace_(trace) {}
  // The screen's name is itself the event's name, with no fields: showing the title writes an
  // event "title", whereas a step left at 100 writes "walk" with direction -1 and x 100.
  void screen(std::string_view name) override { trace_.event(name); }
  void walk(int direction, int x) override { trace_.event("walk", {{"direction", direction}, {"x", x}}); }
  void point(int points) override { trace_.event("point", {{"points", points}}); }
  void hit(int lives_left) override { trace_.event("hit", {{"lives", lives_left}}); }

 private:
  // Borrowed from the runner's session, so the runner must outlive this object.
  host::TraceWriter& trace_;
};

// The run's settings from the command line; a bad key script or frame count is a bad command line.
host::RunSettings settings_of(const example::Arguments& arguments) {
  host::RunSettings settings{.drive_c = arguments.given[0], .keys = arguments.value("--keys"),
                             .fps = 0,  // a page every displayed frame
                             .record = arguments.value("--record"), .record_sound = arguments.value("--record-sound"),
                             .trace = arguments.value("--trace")};
  try {
    // The result is dropped: the script is parsed here only so that a bad one fails before the run
    // starts.
    host::parse_key_script(settings.keys);
  } catch (const korvath::Error& e) {
    // Rethrown as a UsageError because main's first handler catches nothing else.
    throw example::UsageError(std::string("--keys: ") + e.what());
  }
  if (arguments.has("--frames")) {
    const std::string frames = arguments.value("--frames");
    const auto [end, error] = std::from_chars(frames.data(), frames.data() + frames.size(), settings.frames);
    // from_chars stops at the first character that is no digit, so the end is checked as well:
    // "70" passes, "70x" stops at the x and is refused, and a number too large for the field sets
    // the error.
    if (frames.empty() || error != std::errc{} || end != frames.data() + frames.size()) {
      throw example::UsageError("--frames: a whole number of frames, not '" + frames + "'");
    }
  }
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<example::Arguments> arguments;
  host::RunSettings settings;
  try {
    arguments = example::parse(kCommandLine, argc, argv);
    if (arguments) settings = settings_of(*arguments);
  } catch (const example::UsageError& e) {
    return example::usage_failure(kCommandLine, e);
  }
  // No arguments and no error: parse has left nothing to run, which counts as success.
  if (!arguments) return 0;
  try {
    // The window must be in the settings before the next line moves them into the runner; they are
    // not to be read after that.
    if (arguments->has("--window")) settings.window = host::open_window({.title = "Fireball"});
    host::Runner runner(std::move(settings));
    TracedEvents events(runner.session().trace());
    const int status = runner.run([&events] { return fireball::play(events); });
    // Taken after the game has returned; an exception during the run skips it, and a failure here
    // makes the exit status 1 even though the game ended normally.
    if (arguments->has("--screenshot")) runner.write_screenshot(arguments->value("--screenshot"));
    return status;
  } catch (const std::exception& e) {
    std::cerr << "example_fireball: " << e.what() << "\n";
    return 1;
  }
}
