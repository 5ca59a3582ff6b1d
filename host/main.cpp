// korvath-demo: the demo on the modelled PC, in a window or headless.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "host/data_check.h"
#include "host/options.h"
#include "host/runner.h"
#include "host/window_frontend.h"
#include "support/command_line.h"

namespace {

// The answer to --check-window, for scripts that choose between the window and a headless run.
int check_window() {
  // A reason means no window, and its absence means one can open; the exit status, 1 or 0, carries
  // the same answer to a script.
  if (const std::optional<std::string> reason = host::window_unavailable()) {
    std::cout << "No window can open here: " << *reason << ".\n";
    return 1;
  }
  std::cout << "A window can open here.\n";
  return 0;
}

int run(const host::Options& options) {
  if (options.check_window) return check_window();
  // Missing data only warns, on the error stream; the run goes on.
  if (const auto warning = host::missing_data_warning(options.dir, KORVATH_SAMPLE_DATA)) {
    std::cerr << "korvath-demo: " << *warning << "\n";
  }
  host::RunSettings settings{.drive_c = options.dir, .keys = options.keys, .fps = options.fps,
                             .record = options.record, .trace = options.trace};
  if (!options.headless) settings.window = host::open_window(options);
  // This has to be tested before settings is moved into the runner below. Failing to get a window
  // is no error: the run goes on with the window unset.
  if (!options.headless && !settings.window) {
    std::cerr << "korvath-demo: no window could be opened, so this run is headless"
              << (options.keys.empty() ? " and, with no --keys, ends after start-up" : "") << "\n";
  }
  host::Runner runner(std::move(settings));
  // The lambda borrows the runner, which stays in this frame until the screenshot is written. The
  // demo's result becomes the exit status.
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
  return support::run_reporting("korvath-demo", std::cerr, [&] {
    // The program's own name is skipped. An empty result means there is nothing to run, and the
    // exit status is 0.
    const std::optional<host::Options> options = host::parse_options({argv + 1, argv + argc}, std::cout);
    return options ? run(*options) : 0;
  });
}
