// The game: a title, rounds of fireballs, the game over screen and the fade at the end. Each frame of a
// round is drawn on the page out of sight over the background kept on page 2 and flipped into view, one
// a displayed frame (70 a second); the game takes a step for each displayed frame, so its speeds count
// in pixels a frame.
#include "fireball.h"

#include <korvath/korvath.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fireball {

namespace {

// The sample set's frames, a sprite set each.
constexpr uint16_t kStandSet = 0, kFirstWalkSet = 1, kFirstKickSet = 6, kFireballSet = 13, kBurstSet = 14;
constexpr int kWalkFrames = 5, kKickFrames = 7;
constexpr int16_t kFeetY = 60, kFireballY = 85;  // where the demo draws the fighter and its fireball
constexpr int16_t kLeftmost = 0, kRightmost = 260, kStartX = 130;
constexpr int16_t kFireballWidth = 40;

// The sample palette's title colours, and ours in the last entries of its colour cube.
constexpr lib::ColourWord kTitleText = 3, kTitleShadow = 2;
constexpr uint8_t kSky = 250, kFloor = 251, kText = 252, kShadow = 253;
constexpr int16_t kFloorTop = 172;

constexpr int kLives = 3;
constexpr int kFramesAPose = 3;         // a kick holds each of its seven frames this long
constexpr int kFramesAStep = 6;         // a walk shows each of its five frames this long
constexpr int kSafeFrames = 90;         // after a hit the fighter blinks and nothing hits him
constexpr int kBurstFrames = 12;
constexpr int kFadeSteps = 35;          // half a second
constexpr uint64_t kMostStepsAFrame = 4;

constexpr const char* kTitleTune = "MB T160 L8 O4 EG>C<G >C4E4 D8C8<B8>C8 <G2";
constexpr const char* kGameOverTune = "T90 L8 O4 G E C <G4. E8 C2";
constexpr const char* kKickSound = "MB T255 L64 O3 C E G";
constexpr const char* kBurstSound = "MB T255 L32 O6 C E G >C";
constexpr const char* kHitSound = "MB T200 L16 O2 C <G C <G";

// A fireball in flight, or bursting where a kick met it. Places in sixteenths of a pixel.
struct Flame {
  int x16 = 0, speed16 = 0;
  bool from_left = false;
  int bursting = 0;  // frames of the burst left; 0 while it flies
  int16_t x() const { return static_cast<int16_t>(x16 / 16); }
};

// The same fireballs whoever plays, from a seed: the frame the player started on.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed | 1) {}
  uint32_t next(uint32_t below) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % below;
  }

 private:
  uint32_t state_;
};

bool any_down(std::initializer_list<lib::Key> keys) {
  return std::any_of(keys.begin(), keys.end(), [](lib::Key key) { return lib::key_down(key); });
}

// Keys typed as well as held: Q or Esc asks to quit; the rest is dropped, so the buffer never fills.
bool quit_typed() {
  bool quit = false;
  for (std::string key = lib::read_key(); !key.empty(); key = lib::read_key()) {
    quit = quit || key == "q" || key == "Q" || key == "\x1b";
  }
  return quit;
}

class Game {
 public:
  explicit Game(Events& events) : events_(events) {
    lib::load_palette(0, "ZELPAL.MCC");
    lib::set_colour(0, kSky, {10, 14, 30});
    lib::set_colour(0, kFloor, {20, 14, 8});
    lib::set_colour(0, kText, {63, 60, 40});
    lib::set_colour(0, kShadow, {4, 4, 10});
    palette_ = lib::palette_in(0);
    lib::load_sprite_set(kStandSet, "ZDSTAND.MCS");
    for (int k = 0; k < kWalkFrames; ++k) {
      lib::load_sprite_set(static_cast<uint16_t>(kFirstWalkSet + k), "ZDWALK" + std::to_string(k + 1) + ".MCS");
    }
    for (int k = 0; k < kKickFrames; ++k) {
      lib::load_sprite_set(static_cast<uint16_t>(kFirstKickSet + k), "ZDKICK" + std::to_string(k + 1) + ".MCS");
    }
    lib::load_sprite_set(kFireballSet, "POONG1.MCS");
    lib::load_sprite_set(kBurstSet, "POONG2.MCS");
  }

  int run() {
    if (title()) {
      do {
        round();
      } while (game_over());
    }
    events_.screen("fade");
    lib::fade_palette(lib::read_dac(), lib::Palette{}, kFadeSteps);
    return 0;
  }

 private:
  // The title, faded in from black with its tune: true for Space, false for Q.
  bool title() {
    events_.screen("title");
    draw_background();
    lib::ScrRestorePage();
    lib::print_shadowed(96, 36, kTitleText, kTitleShadow, "FIREBALL DODGE");
    lib::print_shadowed(104, 60, kTitleText, kTitleShadow, "불덩이 피하기");
    draw_fighter(kStandSet, kStartX, false);
    lib::SprDraw(kFireballSet, 0, 40, kFireballY);
    lib::print_shadowed(20, 180, kText, kShadow, "SPACE 시작 start   Q 끝 quit");
    lib::ScrFlip();
    lib::fade_palette(lib::Palette{}, palette_, kFadeSteps);
    lib::play_tune(kTitleTune);
    return space_or_quit();
  }

  // Waits, a frame at a time, for Space (true: the game starts) or Q (false).
  bool space_or_quit() {
    for (;;) {
      lib::wait_frames(1);
      if (lib::key_down(lib::keys::kSpace)) return start();
      if (quit_typed()) return false;
    }
  }

  bool start() {
    lib::stop_tune();
    while (lib::key_down(lib::keys::kSpace)) lib::wait_frames(1);  // the press that starts is no kick
    dice_ = Dice(static_cast<uint32_t>(lib::frames_shown()));
    return true;
  }

  void round() {
    events_.screen("play");
    x_ = kStartX;
    facing_left_ = false;
    points_ = 0;
    lives_ = kLives;
    flames_.clear();
    spawn_in_ = 70;
    safe_ = 0;
    kick_ = -1;
    kick_held_ = false;
    direction_ = 0;
    draw_background();
    // A fixed step a displayed frame: where drawing takes longer than a frame (a slow window), the game
    // takes the steps of the frames it missed, up to a few, so it keeps its pace.
    uint64_t last = lib::frames_shown();
    while (lives_ > 0) {
      if (quit_typed()) lives_ = 0;
      const uint64_t now = lib::frames_shown();
      for (uint64_t step = 0; step < std::clamp<uint64_t>(now - last, 1, kMostStepsAFrame) && lives_ > 0; ++step) {
        move();
        fly();
      }
      last = now;
      show();
    }
  }

  // The game over screen and its tune: true to play again (Space), false to quit (Q).
  bool game_over() {
    events_.screen("over");
    lib::ScrRestorePage();
    lib::print_shadowed(124, 64, kText, kShadow, "GAME OVER");
    lib::print_shadowed(128, 84, kText, kShadow, "게임 끝");
    const std::string score = "점수 SCORE " + std::to_string(points_);
    lib::print_shadowed(static_cast<int16_t>(160 - lib::measure_text(score).width / 2), 112, kText, kShadow, score);
    lib::print_shadowed(20, 180, kText, kShadow, "SPACE 다시 again   Q 끝 quit");
    lib::ScrFlip();
    lib::play_tune(kGameOverTune);
    return space_or_quit();
  }

  // Page 2 holds the sky and the floor, which every frame starts from.
  void draw_background() {
    const lib::PageNumber draw = lib::ScrGetDrawPage();
    lib::ScrSetDrawPage(2);
    lib::ScrFillBox(0, 0, 319, kFloorTop - 1, kSky);
    lib::ScrFillBox(0, kFloorTop, 319, 199, kFloor);
    lib::ScrSetDrawPage(draw);
  }

  // The keys held: the arrows (or 4 and 6, or the keypad's) walk; Space (or Up, 7, 9) kicks, once a press.
  void move() {
    const bool kick = any_down({lib::keys::kSpace, lib::keys::kUp, lib::keys::typing('7'), lib::keys::typing('9')});
    if (kick && !kick_held_ && kick_ < 0) {
      kick_ = 0;
      lib::stop_tune();
      lib::play_tune(kKickSound);
    }
    kick_held_ = kick;
    if (kick_ >= 0) {
      if (++kick_ >= kKickFrames * kFramesAPose) kick_ = -1;
      if (direction_ != 0) events_.walk(0, x_);  // a kick stops him
      direction_ = 0;
      walking_ = false;
      return;
    }
    const bool left = any_down({lib::keys::kLeft, lib::keys::typing('4'), lib::keys::pad(4)});
    const bool right = any_down({lib::keys::kRight, lib::keys::typing('6'), lib::keys::pad(6)});
    const int direction = left == right ? 0 : left ? -1 : 1;
    if (direction != direction_) events_.walk(direction, x_);
    direction_ = direction;
    walking_ = direction != 0;
    if (!walking_) return;
    facing_left_ = left;
    x_ = std::clamp<int16_t>(static_cast<int16_t>(x_ + (left ? -1 : 1)), kLeftmost, kRightmost);
    ++step_;
  }

  // The kick meets what is in front of the fighter while his leg is out (its third to fifth frames).
  bool kick_meets(const Flame& flame) const {
    const int pose = kick_ / kFramesAPose;
    if (kick_ < 0 || pose < 2 || pose > 4 || flame.from_left != facing_left_) return false;
    const int reach_from = facing_left_ ? x_ - 35 : x_ + 40, reach_to = facing_left_ ? x_ + 15 : x_ + 90;
    return flame.x() + kFireballWidth > reach_from && flame.x() < reach_to;
  }

  bool reaches_fighter(const Flame& flame) const { return flame.x() + kFireballWidth > x_ + 12 && flame.x() < x_ + 46; }

  void fly() {
    if (safe_ > 0) --safe_;
    if (--spawn_in_ <= 0) {
      const bool from_left = dice_.next(2) == 0;
      const int speed16 = std::min(16 + 3 * points_ + static_cast<int>(dice_.next(8)), 72);
      flames_.push_back({from_left ? -kFireballWidth * 16 : 320 * 16, speed16, from_left});
      spawn_in_ = std::max(30, 110 - 4 * points_) + static_cast<int>(dice_.next(30));
    }
    for (Flame& flame : flames_) {
      if (flame.bursting > 0) {
        --flame.bursting;
        continue;
      }
      flame.x16 += flame.from_left ? flame.speed16 : -flame.speed16;
      if (kick_meets(flame)) {
        flame.bursting = kBurstFrames;
        ++points_;
        events_.point(points_);
        lib::stop_tune();
        lib::play_tune(kBurstSound);
      } else if (safe_ == 0 && reaches_fighter(flame)) {
        flame.bursting = kBurstFrames;
        --lives_;
        safe_ = kSafeFrames;
        events_.hit(lives_);
        lib::stop_tune();
        lib::play_tune(kHitSound);
      }
    }
    std::erase_if(flames_, [](const Flame& f) {
      return f.bursting == 1 || f.x() < -kFireballWidth - 4 || f.x() > 324;
    });
  }

  void draw_fighter(uint16_t set, int16_t x, bool facing_left) {
    lib::SprSetFacing(set, facing_left ? 1 : 0);
    lib::SprDraw(set, 0, x, kFeetY);
  }

  void show() {
    lib::ScrRestorePage();
    uint16_t set = kStandSet;
    if (kick_ >= 0) set = static_cast<uint16_t>(kFirstKickSet + kick_ / kFramesAPose);
    else if (walking_) set = static_cast<uint16_t>(kFirstWalkSet + step_ / kFramesAStep % kWalkFrames);
    if (safe_ / 4 % 2 == 0) draw_fighter(set, x_, facing_left_);  // blinking while safe
    for (const Flame& flame : flames_) {
      const uint16_t flame_set = flame.bursting > 0 ? kBurstSet : kFireballSet;
      lib::SprSetFacing(flame_set, flame.from_left ? 0 : 1);
      lib::SprDraw(flame_set, 0, flame.x(), kFireballY);
    }
    lib::print_shadowed(6, 4, kText, kShadow, "점수 SCORE " + std::to_string(points_), 1);
    lib::print_shadowed(214, 4, kText, kShadow, "목숨 LIVES " + std::to_string(lives_), 1);
    lib::ScrFlip();
  }

  Events& events_;
  lib::Palette palette_{};
  Dice dice_{1};
  std::vector<Flame> flames_;
  int16_t x_ = kStartX;
  bool facing_left_ = false, walking_ = false, kick_held_ = false;
  int step_ = 0, kick_ = -1, direction_ = 0, points_ = 0, lives_ = kLives, spawn_in_ = 0, safe_ = 0;
};

}  // namespace

int play(Events& events) {
  lib::ScrInit();
  lib::ScrSetDrawPage(0);
  lib::ScrSetShowPage(1);
  Game game(events);
  return game.run();
}

}  // namespace fireball
