// The demo in a web page: the modelled PC with the sample data as drive C:, shown by the page.
#include <emscripten.h>

#include "demo/demo.h"
#include "runtime/program.h"
#include "text/font_store.h"
#include "web/web_host.h"

EM_JS(void, page_program_ended, (int status), { korvathPage.programEnded(status); });
// The library's Latin font, for the page's messages over the picture.
EM_JS(void, page_set_font, (const uint8_t* glyphs, int length), {
  korvathPage.setFont(HEAPU8.subarray(glyphs, glyphs + length));
});

int main() {
  page_set_font(lib::kFontStore.LatinBank.data(), static_cast<int>(lib::kFontStore.LatinBank.size()));
  pc::MachineConfig config;
  config.time = pc::TimeSource::kWallClock;
  config.drive_c = "/data";
  web::WebHost host;
  lib::Program program(config);
  pc::Machine& machine = program.machine;
  machine.set_host(&host);
  demo::Demo driver;
  const int status = driver.run();
  // The last page stays up for its time on screen, as in the window. The host yields inside its turns,
  // so the frame that began during the last yield reaches the page through one more (empty) wait.
  machine.hold_for_pacing();
  machine.wait_for_next_frame();
  machine.flush_to_host();
  page_program_ended(status);
  return status;
}
