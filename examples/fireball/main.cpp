// example_fireball: the game in a window when a display is there and --window is given, otherwise
// headless with the keys of --keys; what it shows, plays and does can be recorded.
#include <iostream>
#include <string>
#include <string_view>

#include <korvath/host/runner.h>
#include <korvath/host/window.h>

#include "fireball.h"

namespace {

constexpr const char* kUsage =
    "usage: example_fireball DATA-DIR [--window] [--keys SCRIPT] [--frames N] [--trace RUN.jsonl]\n"
    "                        [--record RUN.gif] [--record-sound RUN.wav] [--screenshot OUT.png]\n"
    "Fireballs fly at the fighter from both sides: the arrows (or 4 and 6) walk him, Space kicks the way\n"
    "he faces; Q or Esc ends. DATA-DIR holds the sample data set (build/data).\n";

struct Arguments {
  host::RunSettings run;
  std::string screenshot;
  bool window = false;
};

Arguments parse(int argc, char** argv) {
  Arguments a;
  a.run.fps = 0;  // a page every displayed frame
  bool have_dir = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    const auto value = [&]() -> std::string {
      if (k + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
      return argv[++k];
    };
    if (arg == "--window") {
      a.window = true;
    } else if (arg == "--keys") {
      a.run.keys = value();
    } else if (arg == "--frames") {
      a.run.frames = std::stoull(value());
    } else if (arg == "--trace") {
      a.run.trace = value();
    } else if (arg == "--record") {
      a.run.record = value();
    } else if (arg == "--record-sound") {
      a.run.record_sound = value();
    } else if (arg == "--screenshot") {
      a.screenshot = value();
    } else if (!arg.starts_with("--") && !have_dir) {
      a.run.drive_c = std::string(arg);
      have_dir = true;
    } else {
      throw std::invalid_argument("unexpected argument " + std::string(arg));
    }
  }
  if (!have_dir) throw std::invalid_argument("expected DATA-DIR");
  return a;
}

// The game's events into the run's trace.
class TracedEvents final : public fireball::Events {
 public:
  explicit TracedEvents(host::TraceWriter& trace) : trace_(trace) {}
  void screen(std::string_view name) override { trace_.event(name); }
  void walk(int direction, int x) override { trace_.event("walk", {{"direction", direction}, {"x", x}}); }
  void point(int points) override { trace_.event("point", {{"points", points}}); }
  void hit(int lives_left) override { trace_.event("hit", {{"lives", lives_left}}); }

 private:
  host::TraceWriter& trace_;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    Arguments arguments = parse(argc, argv);
    if (arguments.window) arguments.run.window = host::open_window({.title = "Fireball"});
    host::Runner runner(std::move(arguments.run));
    TracedEvents events(runner.session().trace());
    const int status = runner.run([&events] { return fireball::play(events); });
    if (!arguments.screenshot.empty()) runner.write_screenshot(arguments.screenshot);
    return status;
  } catch (const std::invalid_argument& e) {
    std::cerr << "example_fireball: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "example_fireball: " << e.what() << "\n";
    return 1;
  }
}
