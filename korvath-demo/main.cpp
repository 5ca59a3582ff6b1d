// korvath-demo: the demo on the modelled PC, in a window or headless.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "demo/demo.h"
#include "korvath-demo/data_check.h"
#include "korvath-demo/options.h"
#include "korvath-demo/traced_demo.h"
#include "host/runner.h"
#include "host/window_frontend.h"
#include "support/command_line.h"
#include "support/error.h"
#include "support/output_file.h"

namespace {

// The answer to --check-window, for scripts that choose between the window and a headless run.
int check_window() {
  if (const std::optional<std::string> reason = host::window_unavailable()) {
    std::cout << "No window can open here: " << *reason << ".\n";
    return 1;
  }
  std::cout << "A window can open here.\n";
  return 0;
}

// The sample data set that came with the program, mounted in place of --dir.
std::filesystem::path installed_sample_data() {
  if (const std::optional<std::filesystem::path> data = demo::sample_data_location(KORVATH_SAMPLE_DATA)) return *data;
  throw korvath::Error("no sample data set came with this korvath-demo; make-sample-data DIR writes one into DIR");
}

int run(demo::Options options) {
  if (options.check_window) return check_window();
  if (options.sample_data) options.run.drive_c = installed_sample_data();
  // Every output is checked before anything starts (the screenshot is written only at the end).
  for (const std::string& output :
       {options.screenshot, options.run.record.string(), options.run.record_sound.string(), options.run.trace}) {
    if (!output.empty()) support::check_output(output);
  }
  for (const std::string& warning :
       demo::data_warnings(options.run.drive_c, demo::sample_data_location(KORVATH_SAMPLE_DATA))) {
    std::cerr << "korvath-demo: " << warning << "\n";
  }
  const bool keys_given = !options.run.keys.empty();
  const std::filesystem::path record = options.run.record, record_sound = options.run.record_sound;
  if (!options.headless) options.run.window = host::open_window(options.window);
  if (!options.headless && !options.run.window) {
    std::cerr << "korvath-demo: no window could be opened, so this run is headless"
              << (keys_given ? "" : " and, with no --keys, ends after start-up") << "\n";
  }
  host::Runner runner(std::move(options.run));
  demo::TraceObserver traced(runner.session().trace());
  const int status = runner.run([&traced] { return demo::Demo(&traced).run(); });
  if (!record.empty()) std::cout << "Recording written to " << record.string() << "\n";
  if (!record_sound.empty()) std::cout << "Sound recording written to " << record_sound.string() << "\n";
  if (!options.screenshot.empty()) {
    runner.write_screenshot(options.screenshot);
    std::cout << "Screenshot written to " << options.screenshot << "\n";
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return support::run_reporting("korvath-demo", std::cerr, [&] {
    std::optional<demo::Options> options = demo::parse_options({argv + 1, argv + argc}, std::cout);
    return options ? run(std::move(*options)) : 0;
  });
}
