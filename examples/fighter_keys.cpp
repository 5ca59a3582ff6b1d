// fighter_keys: the sample fighter walked about by keys. 4 walks left and 6 right, turning him to face
// the way he goes (the sprite set's facing mirrors the frames); Q ends. It runs in the window when a
// display is there and --window is given, otherwise headless with the keys of --keys.
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include <korvath/host/runner.h>
#include <korvath/host/window.h>
#include <korvath/korvath.h>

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

struct Arguments {
  std::string dir, out, keys, record;
  bool window = false;
};

Arguments parse(int argc, char** argv) {
  Arguments a;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    const bool has_value = k + 1 < argc;
    if (arg == "--window") {
      a.window = true;
    } else if (arg == "--keys" && has_value) {
      a.keys = argv[++k];
    } else if (arg == "--record" && has_value) {
      a.record = argv[++k];
    } else if (!arg.starts_with("--") && a.dir.empty()) {
      a.dir = arg;
    } else if (!arg.starts_with("--") && a.out.empty()) {
      a.out = arg;
    } else {
      throw std::invalid_argument("unexpected argument " + std::string(arg));
    }
  }
  if (a.out.empty()) throw std::invalid_argument("expected DATA-DIR and OUT.png");
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Arguments arguments = parse(argc, argv);
    host::RunSettings settings{.drive_c = arguments.dir, .keys = arguments.keys, .record = arguments.record};
    if (arguments.window) settings.window = host::open_window();
    host::Runner runner(std::move(settings));
    const int status = runner.run(play);
    runner.write_screenshot(arguments.out);
    return status;
  } catch (const std::invalid_argument& e) {
    std::cerr << "example_fighter_keys: " << e.what() << "\n"
              << "usage: example_fighter_keys DATA-DIR OUT.png [--window] [--keys SCRIPT] [--record RUN.gif]\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "example_fighter_keys: " << e.what() << "\n";
    return 1;
  }
}
