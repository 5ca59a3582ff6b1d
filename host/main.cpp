// korvath-demo: the demo on the modelled PC, in a window or headless.
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "host/gif_recorder.h"
#include "host/key_script.h"
#include "host/options.h"
#include "host/session_host.h"
#include "host/window_frontend.h"
#include "library/program.h"
#include "support/png.h"

namespace {

constexpr const char* kVersion = "korvath-demo 0.1.0";

pc::MachineConfig machine_config(const host::Options& options, bool windowed) {
  pc::MachineConfig config;
  config.time = windowed ? pc::TimeSource::kWallClock : pc::TimeSource::kVirtual;
  config.flip_interval = options.fps > 0 ? 1'000'000'000 / options.fps : 0;
  config.drive_c = options.dir;
  return config;
}

// The program ran; let its last picture be displayed for its time on screen before the host lets go.
// A window closed meanwhile cuts that short.
void let_last_picture_show(pc::Machine& machine) {
  try {
    machine.hold_for_pacing();
    machine.wait_for_next_frame();
  } catch (const pc::ProgramTerminated&) {
    machine.clear_termination();
  }
}

// Runs the program; a host that ends it (key script used up, window closed) ends it as Q would.
int run_program(lib::Program& program, host::SessionHost& session) {
  demo::Demo driver(&session);
  try {
    return driver.run();
  } catch (const pc::ProgramTerminated&) {
    program.pc.clear_termination();
    pc::Registers r;
    r.ax = pc::Machine::kStartupVideoMode;
    program.pc.int10(r);
    return 0;
  }
}

int run(const host::Options& options) {
  if (!options.dir.empty() && !std::filesystem::is_directory(options.dir)) {
    throw std::invalid_argument("--dir " + options.dir + " is not a directory");
  }
  std::unique_ptr<host::Frontend> frontend = options.headless ? nullptr : host::open_window(options);
  if (!options.headless && !frontend) {
    std::cerr << "korvath-demo: no window could be opened, so this run is headless"
              << (options.keys.empty() ? " and, with no --keys, ends after start-up" : "") << "\n";
  }
  std::optional<host::GifRecorder> recorder;
  if (!options.record.empty()) recorder.emplace(options.record);
  host::SessionHost session(frontend.get(), host::parse_key_script(options.keys), options.trace);
  if (recorder) session.add_frame_listener([&recorder](const pc::Frame& frame) { recorder->add(frame); });
  lib::Program program(machine_config(options, frontend != nullptr));
  program.pc.set_host(&session);
  session.attach(program.pc);

  const int status = run_program(program, session);
  let_last_picture_show(program.pc);
  session.finish(status);
  if (recorder) {
    recorder->finish();
    std::cout << "Recording written to " << options.record << "\n";
  }
  if (!options.screenshot.empty()) {
    if (!session.last_picture()) throw std::runtime_error("the program showed no picture to write a screenshot of");
    support::write_png_rgb(options.screenshot, pc::Frame::kWidth, pc::Frame::kHeight,
                           host::frame_to_rgb(*session.last_picture()));
    std::cout << "Screenshot written to " << options.screenshot << "\n";
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const host::Options options = host::parse_options({argv + 1, argv + argc});
    if (options.help) {
      std::cout << host::usage();
      return 0;
    }
    if (options.version) {
      std::cout << kVersion << "\n";
      return 0;
    }
    return run(options);
  } catch (const std::invalid_argument& e) {
    std::cerr << "korvath-demo: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "korvath-demo: " << e.what() << "\n";
    return 1;
  }
}
