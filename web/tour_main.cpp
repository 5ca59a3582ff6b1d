// The headless tour in the page's build, for node: the library and the demo compiled and linked as the
// page is (web/CMakeLists.txt), the sample data as drive C:, a key script typed as a headless native run
// types it. With --fps 0 (the benchmarks' web row) PC time is virtual and the tour runs as fast as the
// build allows; with a pace it runs on the wall clock and hands the thread to node at each wait, as the
// page hands it to the browser. Prints {"frames":N,"seconds":S} when the program ends.
//   node korvath-tour.js KEYS [--fps N]
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "demo/demo.h"
#include "host/key_script.h"
#include "runtime/program.h"

namespace {

constexpr pc::Nanoseconds kMillisecond = 1'000'000;

class TourHost final : public pc::HostSeam {
 public:
  TourHost(host::KeyScript script, bool paced) : typing_(std::move(script)), paced_(paced) {}

  void take_turn(pc::Machine& machine, pc::HostTurn& turn) override {
    typing_.take_turn(machine, turn);
    if (turn.reason == pc::WaitReason::kKeyboard && typing_.finished() && machine.keyboard().empty()) {
      machine.request_termination();
    } else if (paced_ && turn.reason == pc::WaitReason::kTime) {
      const pc::Nanoseconds end = std::min(turn.until, machine.display().next_frame_time());
      const pc::Nanoseconds remaining = end - machine.clock().now();
      if (remaining > 0) emscripten_sleep(static_cast<unsigned>((remaining + kMillisecond - 1) / kMillisecond));
    }
  }

 private:
  host::ScriptedTyping typing_;
  bool paced_;
};

struct FrameCount final : demo::Observer {
  long frames = 0;
  void on_show_frame(std::string_view, int16_t, int16_t, uint16_t, uint16_t) override { ++frames; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: node korvath-tour.js KEYS [--fps N]\n");
    return 2;
  }
  if (!std::ifstream("/data/ZELPAL.MCC")) {
    std::fprintf(stderr, "korvath-tour: the sample data did not load\n");
    return 1;
  }
  const int fps = argc >= 4 && std::strcmp(argv[2], "--fps") == 0 ? std::atoi(argv[3]) : 0;
  pc::MachineConfig config;
  config.time = fps > 0 ? pc::TimeSource::kWallClock : pc::TimeSource::kVirtual;
  config.flip_interval = fps > 0 ? 1'000'000'000 / fps : 0;
  config.drive_c = "/data";
  TourHost host(host::parse_key_script(argv[1]), fps > 0);
  lib::Program program(config);
  program.machine.set_host(&host);
  FrameCount count;
  const double start = emscripten_get_now();
  try {
    demo::Demo(&count).run();
  } catch (const pc::ProgramTerminated&) {
    // the script is used up: the end of the tour
  }
  const double seconds = (emscripten_get_now() - start) / 1000;
  std::printf("{\"frames\":%ld,\"seconds\":%.6f}\n", count.frames, seconds);
  return 0;
}
