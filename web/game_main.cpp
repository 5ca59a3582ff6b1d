// The Fireball game in a web page (game.html): the game of examples/fireball on the modelled PC with the
// sample data as drive C:, shown by the page, its events handed to the page as they happen.
#include <emscripten.h>

#include <string>

#include "examples/fireball/fireball.h"
#include "runtime/program.h"
#include "web/web_host.h"

EM_JS(void, page_program_ended, (int status), { korvathPage.programEnded(status); });
EM_JS(void, page_game_event, (const char* name, int value, int x), {
  korvathPage.gameEvent(UTF8ToString(name), value, x);
});

namespace {

class PageEvents final : public fireball::Events {
 public:
  void screen(std::string_view name) override { page_game_event(std::string(name).c_str(), 0, 0); }
  void walk(int direction, int x) override { page_game_event("walk", direction, x); }
  void point(int points) override { page_game_event("point", points, 0); }
  void hit(int lives_left) override { page_game_event("hit", lives_left, 0); }
};

}  // namespace

int main() {
  pc::MachineConfig config;
  config.time = pc::TimeSource::kWallClock;
  config.flip_interval = 0;  // a page every displayed frame
  config.drive_c = "/data";
  web::WebHost host;
  lib::Program program(config);
  pc::Machine& machine = program.machine;
  machine.set_host(&host);
  PageEvents events;
  const int status = fireball::play(events);
  machine.hold_for_pacing();
  machine.wait_for_next_frame();
  machine.flush_to_host();
  page_program_ended(status);
  return status;
}
