// korvath-demo: the demo on the modelled PC, in a window or headless.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "host/options.h"
#include "host/runner.h"
#include "host/window_frontend.h"

namespace {

constexpr const char* kVersion = "korvath-demo 0.1.0";

int run(const host::Options& options) {
  // Said in the option's words, before a window opens.
  if (!options.dir.empty() && !std::filesystem::is_directory(options.dir)) {
    throw std::invalid_argument("--dir " + options.dir + " is not a directory");
  }
  if (!options.shot_dir.empty() && !std::filesystem::is_directory(options.shot_dir)) {
    throw std::invalid_argument("--shot-dir " + options.shot_dir + " is not a directory");
  }
  host::RunSettings settings{.drive_c = options.dir, .keys = options.keys, .fps = options.fps,
                             .record = options.record, .trace = options.trace};
  if (!options.headless) settings.window = host::open_window(options);
  if (!options.headless && !settings.window) {
    std::cerr << "korvath-demo: no window could be opened, so this run is headless"
              << (options.keys.empty() ? " and, with no --keys, ends after start-up" : "") << "\n";
  }
  host::Runner runner(std::move(settings));
  const int status = runner.run([&runner] { return demo::Demo(&runner.session()).run(); });
  if (!options.record.empty()) std::cout << "Recording written to " << options.record << "\n";
  if (!options.screenshot.empty()) {
    runner.write_screenshot(options.screenshot);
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
