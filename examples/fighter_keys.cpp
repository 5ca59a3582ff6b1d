// fighter_keys: the sample fighter walked about by keys. 4 walks left and 6 right, turning him to face
// the way he goes (the sprite set's facing mirrors the frames); Q ends. It runs in the window when a
// display is there and --window is given, otherwise headless; the keys of --keys are typed either way.
#include <iostream>
#include <string>
#include <string_view>

#include <korvath/host/key_script.h>
#include <korvath/host/runner.h>
#include <korvath/host/window.h>
#include <korvath/korvath.h>

#include "command_line.h"

namespace {

constexpr uint16_t kStandSet = 0, kFirstWalkSet = 1, kWalkFrames = 5;
constexpr int16_t kStep = 6, kLeftmost = 0, kRightmost = 260, kFeetY = 60;
constexpr lib::ColourByte kGround = 1;
constexpr lib::ColourWord kCaption = 3, kShadow = 2;
enum Facing : int16_t { kRight = 0, kLeft = 1 };

class Fighter {
 public:
  Fighter() {
    lib::load_palette(0, "ZELPAL.MCC");
    lib::PalApply(0);
    lib::load_sprite_set(kStandSet, "ZDSTAND.MCS");
    for (uint16_t k = 0; k < kWalkFrames; ++k) {
      lib::load_sprite_set(kFirstWalkSet + k, "ZDWALK" + std::to_string(k + 1) + ".MCS");
    }
  }

  void stand() { show(kStandSet); }

  void walk(Facing facing) {
    facing_ = facing;
    for (uint16_t k = 0; k < kWalkFrames; ++k) {
      x_ = std::clamp<int16_t>(static_cast<int16_t>(x_ + (facing == kRight ? kStep : -kStep)), kLeftmost, kRightmost);
      show(kFirstWalkSet + k);
    }
    stand();
  }

 private:
  // One picture: drawn on the page out of sight, then flipped into view.
  void show(uint16_t set) {
    lib::ScrClear(kGround);
    lib::print_shadowed(8, 6, kCaption, kShadow, "4 ← 걷기 → 6      Q 끝", 1);
    lib::SprSetFacing(set, facing_);
    lib::SprDraw(set, 0, x_, kFeetY);
    lib::ScrFlip();
  }

  int16_t x_ = 130;
  Facing facing_ = kRight;
};

int play() {
  lib::ScrInit();
  lib::ScrSetDrawPage(0);
  lib::ScrSetShowPage(1);
  Fighter fighter;
  fighter.stand();
  for (;;) {
    const std::string key = lib::read_key();
    if (key == "4") fighter.walk(kLeft);
    if (key == "6") fighter.walk(kRight);
    if (key == "q" || key == "Q") return 0;
  }
}

const example::Command kCommandLine{
    .program = "example_fighter_keys",
    .summary = "The sample fighter from DATA-DIR: 4 and 6 walk him left and right, Q ends; the last picture goes\n"
               "to OUT.png. Headless with the keys of --keys, or in the demo's window with --window.",
    .required = {"DATA-DIR", "OUT.png"},
    .options = {{"--window", "", "open the demo's window when a display is there"},
                {"--keys", "KEYS", "a key script, as korvath-demo takes it (in the window too)"},
                {"--record", "RUN.gif", "record what the screen showed as an animated GIF"}}};

}  // namespace

int main(int argc, char** argv) {
  std::optional<example::Arguments> arguments;
  try {
    arguments = example::parse(kCommandLine, argc, argv);
    if (arguments) {
      try {
        host::parse_key_script(arguments->value("--keys"));  // a bad script is a bad command line
      } catch (const korvath::Error& e) {
        throw example::UsageError(std::string("--keys: ") + e.what());
      }
    }
  } catch (const example::UsageError& e) {
    return example::usage_failure(kCommandLine, e);
  }
  if (!arguments) return 0;
  try {
    host::RunSettings settings{
        .drive_c = arguments->given[0], .keys = arguments->value("--keys"), .record = arguments->value("--record")};
    if (arguments->has("--window")) settings.window = host::open_window();
    host::Runner runner(std::move(settings));
    const int status = runner.run(play);
    runner.write_screenshot(arguments->given[1]);
    return status;
  } catch (const std::exception& e) {
    std::cerr << "example_fighter_keys: " << e.what() << "\n";
    return 1;
  }
}
