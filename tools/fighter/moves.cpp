// Poses of every move, frame by frame. Feet and hands that must land somewhere are given as
// points from the pelvis (x forward, y down); swinging limbs as bone angles.
#include "tools/fighter/moves.h"

#include "demo/move_table.h"

namespace fighter {
namespace {

constexpr ArmPose kLeadGuard{40, 165};
constexpr ArmPose kRearGuard{55, 160};
constexpr ArmPose::Hand kOpen = ArmPose::Hand::Open;

Pose stance() {
  Pose p;
  p.lean = 6;
  p.head = -4;
  p.near_ankle = Vec2{12, 44};
  p.far_ankle = Vec2{-16, 45};
  p.near_arm = kLeadGuard;
  p.far_arm = kRearGuard;
  return p;
}

FighterFrame frame(std::string_view name, Pose pose) {
  FighterFrame f;
  f.name = std::string(name);
  f.pose = pose;
  return f;
}

void walk(std::vector<FighterFrame>& out) {
  // Ankles in the ground's frame: the pelvis moves 10 pixels a frame and a planted foot stays put.
  struct Step {
    double pelvis, near_x, near_lift, far_x, far_lift, bob;
  };
  const Step steps[] = {
      {35, 42, 0, 32, 9, 1},   // rear foot leaves the ground
      {45, 42, 0, 58, 1, 0},   // and lands ahead
      {55, 58, 8, 59, 0, 1},   // lead foot swings through
      {65, 82, 3, 59, 0, 0},   // and reaches forward
      {75, 87, 0, 59, 0, 0},   // back in stance
  };
  int i = 1;
  for (const Step& s : steps) {
    Pose p = stance();
    p.near_ankle = Vec2{s.near_x - s.pelvis, 44 - s.near_lift - s.bob};
    p.far_ankle = Vec2{s.far_x - s.pelvis, 45 - s.far_lift - s.bob};
    p.near_arm = {kLeadGuard.upper + (i % 2 ? 8 : -6), kLeadGuard.fore};
    p.far_arm = {kRearGuard.upper + (i % 2 ? -8 : 6), kRearGuard.fore};
    out.push_back(frame(demo::kWalkFrames[i - 1], p));
    ++i;
  }
}

void high_kick(std::vector<FighterFrame>& out) {
  struct K {
    double lean, thigh, shin, foot, rear_arm, far_x;
  };
  const K keys[] = {
      {0, 45, -5, 90, 50, -8},     // weight onto the rear leg
      {-6, 95, 5, 110, 30, -6},    // knee up
      {-14, 120, 90, 150, 10, -4},  // the leg unfolds
      {-22, 138, 145, 175, 0, -2},  // full height, foot above the head
      {-18, 128, 118, 165, 5, -3},  // held
      {-8, 95, 10, 110, 30, -6},    // chambered again
      {2, 40, -8, 95, 50, -10},     // coming down
  };
  int i = 1;
  for (const K& k : keys) {
    Pose p = stance();
    p.lean = k.lean;
    p.near_ankle.reset();
    p.near_leg = {k.thigh, k.shin, k.foot};
    p.far_ankle = Vec2{k.far_x, 46};
    p.far_arm = {k.rear_arm - 20, k.rear_arm + 90};
    p.near_arm = {kLeadGuard.upper + k.lean, kLeadGuard.fore + k.lean};
    out.push_back(frame(demo::kHighKick[i - 1].file, p));
    ++i;
  }
}

void punch(std::vector<FighterFrame>& out) {
  // Both feet stay planted for the first two frames, the lead fist placed by its point.
  struct Planted {
    double lean;
    Vec2 near_ankle, far_ankle, near_hand;
    ArmPose far_arm;
  };
  const Planted planted[] = {
      {18, {14, 36}, {-18, 37}, {6, -6}, {60, 170}},   // the dip
      {4, {10, 45}, {-14, 46}, {15, -40}, {20, 120}},  // the rise, fist driven up
  };
  int i = 0;
  for (const Planted& k : planted) {
    Pose p = stance();
    p.lean = k.lean;
    p.near_ankle = k.near_ankle;
    p.far_ankle = k.far_ankle;
    p.near_hand = k.near_hand;
    p.far_arm = k.far_arm;
    out.push_back(frame(demo::kPunch[i++].file, p));
  }

  Pose leap = stance();
  leap.lean = -6;
  leap.head = -10;
  leap.near_ankle.reset();
  leap.far_ankle.reset();
  leap.near_leg = {55, -20, 70};
  leap.far_leg = {-5, -15, 45};
  leap.near_arm = {165, 178};
  leap.far_arm = {10, 90};
  FighterFrame f = frame(demo::kPunch[2].file, leap);
  f.airborne = 26;
  out.push_back(f);
}

Pose crouch() {
  Pose p = stance();
  p.lean = 16;
  p.near_ankle = Vec2{14, 28};
  p.far_ankle = Vec2{-14, 29};
  return p;
}

void low_kick(std::vector<FighterFrame>& out) {
  const LegPose legs[] = {{60, -10, 90}, {75, 55, 105}, {82, 84, 110}};
  const double leans[] = {18, 24, 28};
  for (int i = 0; i < 3; ++i) {
    Pose p = crouch();
    p.lean = leans[i];
    p.near_ankle.reset();
    p.near_leg = legs[i];
    p.far_ankle = Vec2{-6, 28};
    if (i > 0) p.far_hand = Vec2{-2, 26};
    out.push_back(frame(demo::kLowKick[i].file, p));
  }
}

void spin_kick(std::vector<FighterFrame>& out) {
  Pose wind = stance();
  wind.lean = 10;
  wind.near_ankle = Vec2{10, 40};
  wind.far_ankle = Vec2{-18, 41};
  wind.near_arm = {-20, 60};
  wind.far_arm = {70, 150};
  out.push_back(frame(demo::kSpinKick[0].file, wind));

  // Turned away from the viewer: the spin is half done.
  Pose turn = stance();
  turn.view = Pose::View::Back;
  turn.lean = 4;
  turn.near_ankle = Vec2{-4, 40};
  turn.far_ankle.reset();
  turn.far_leg = {-60, -10, 60};
  turn.near_arm = {50, 150};
  turn.far_arm = {60, 160};
  out.push_back(frame(demo::kSpinKick[1].file, turn));

  Pose fly = stance();
  fly.lean = -24;
  fly.head = 10;
  fly.near_ankle.reset();
  fly.far_ankle.reset();
  fly.near_leg = {108, 104, 165};
  fly.far_leg = {-30, 35, 60};
  fly.near_arm = {-60, -20};
  fly.far_arm = {30, 130};
  FighterFrame f = frame(demo::kSpinKick[2].file, fly);
  f.airborne = 22;
  out.push_back(f);

  Pose land = stance();
  land.lean = -16;
  land.near_ankle.reset();
  land.near_leg = {100, 95, 160};
  land.far_ankle = Vec2{-8, 44};
  land.near_arm = {-40, 10};
  land.far_arm = {40, 140};
  out.push_back(frame(demo::kSpinKick[3].file, land));

  Pose fold = stance();
  fold.lean = -4;
  fold.near_ankle.reset();
  fold.near_leg = {90, 5, 100};
  fold.far_ankle = Vec2{-8, 46};
  fold.near_arm = {10, 120};
  out.push_back(frame(demo::kSpinKick[4].file, fold));

  Pose back = stance();
  back.near_ankle = Vec2{8, 42};
  out.push_back(frame(demo::kSpinKick[5].file, back));
}

void middle_kick(std::vector<FighterFrame>& out) {
  const LegPose legs[] = {{100, 0, 100}, {98, 60, 140}, {94, 94, 170}};
  const double leans[] = {-6, -16, -26};
  for (int i = 0; i < 3; ++i) {
    Pose p = stance();
    p.lean = leans[i];
    p.near_ankle.reset();
    p.near_leg = legs[i];
    p.far_ankle = Vec2{-8 - 2.0 * i, 46};
    p.near_arm = {kLeadGuard.upper - 10.0 * i, kLeadGuard.fore - 5.0 * i};
    p.far_arm = {30 - 20.0 * i, 140 - 30.0 * i};
    out.push_back(frame(demo::kMiddleKick[i].file, p));
  }
}

void low_punch(std::vector<FighterFrame>& out) {
  Pose guard = crouch();
  out.push_back(frame(demo::kLowPunch[0].file, guard));

  Pose jab = crouch();
  jab.lean = 22;
  jab.near_hand = Vec2{36, -18};
  jab.far_arm = {30, 175};
  out.push_back(frame(demo::kLowPunch[1].file, jab));
}

void throw_fire(std::vector<FighterFrame>& out) {
  struct T {
    double lean, near_x, near_y, far_x, far_y, glow, dx;
  };
  const T keys[] = {
      {2, 8, -14, 6, -12, 0, -1},       // hands meet
      {-4, -10, -4, -12, -2, 0, -3},    // drawn back to the hip
      {-6, -12, -2, -13, 0, 3, -4},     // the fire wakes
      {-8, -12, -2, -13, 0, 5, -4},     // and grows
      {10, 14, -12, 12, -10, 6, 0},     // thrust begins
      {16, 34, -20, 32, -18, 8, 2},     // arms out
      {18, 37, -21, 35, -19, 9, 3},     // released
      {16, 36, -21, 34, -19, 0, 3},     // held while it flies
  };
  int i = 1;
  for (const T& t : keys) {
    Pose p = stance();
    p.lean = t.lean;
    p.near_ankle = Vec2{14 + t.dx * 0.5, 44};
    p.far_ankle = Vec2{-20, 45};
    p.near_hand = Vec2{t.near_x, t.near_y};
    p.far_hand = Vec2{t.far_x, t.far_y};
    p.near_arm.hand = kOpen;
    p.far_arm.hand = kOpen;
    FighterFrame f = frame(demo::kThrowFrames[i - 1], p);
    f.pelvis_dx = t.dx;
    f.glow = t.glow;
    const double ahead = i == 7 ? 16 : t.near_x > 0 ? 6 : 1;  // the seventh frame lets it go
    f.glow_at = Vec2{(t.near_x + t.far_x) / 2 + ahead, (t.near_y + t.far_y) / 2 - 1};
    out.push_back(f);
    ++i;
  }
}

}  // namespace

std::vector<FighterFrame> fighter_frames() {
  std::vector<FighterFrame> out;
  out.push_back(frame(demo::kStandFrame, stance()));
  throw_fire(out);
  walk(out);
  high_kick(out);
  punch(out);
  low_kick(out);
  spin_kick(out);
  middle_kick(out);
  low_punch(out);
  return out;
}

}  // namespace fighter
