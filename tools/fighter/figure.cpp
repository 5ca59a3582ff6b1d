// Joint positions from a pose, and the body parts built on them, layer by layer from the back.
#include "tools/fighter/figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/fighter/palette.h"

namespace fighter {
namespace {

// Bone lengths and thicknesses, in pixels, for a figure about 100 pixels tall.
constexpr double kTorso = 29;       // pelvis to the base of the neck
constexpr double kNeck = 3;
// The head is an ellipse, slightly taller than wide; these are its half axes.
constexpr double kHeadRx = 5.6, kHeadRy = 6.6;
constexpr double kShoulderDrop = 5;  // shoulder joint below the base of the neck
constexpr double kUpperArm = 15, kForearm = 14;
constexpr double kThigh = 24, kShin = 23;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Turns pose angles and offsets into image directions. Poses are written as if facing right, and
// the sign mirrors them for a figure turned round.
struct Frame {
  double facing;  // +1 drawn facing right, -1 turned round

  // 0 degrees points straight down, 90 ahead and 180 up, because y grows downwards in the image. A
  // limb hanging at rest therefore has angle 0.
  Vec2 dir(double degrees) const {
    return {facing * std::sin(radians(degrees)), std::cos(radians(degrees))};
  }
  // The inverse of dir for a direction: multiplying by facing a second time cancels the mirroring.
  double angle_of(Vec2 v) const { return std::atan2(facing * v.x, v.y) * 180.0 / std::numbers::pi; }
  // Mirrors an offset without turning it, so it does not follow the body's lean.
  Vec2 flip(Vec2 v) const { return {facing * v.x, v.y}; }
};

enum class Bend { Forward, Down };

// The middle joint of a two-bone limb that reaches `target` from `root`.
Vec2 reach(const Frame& f, Vec2 root, Vec2 target, double first, double second, Bend bend) {
  Vec2 to = target - root;
  // Keeps the triangle of the two bones solvable and d above 0. With a thigh of 24 and a shin of
  // 23, d stays within 1.01 and 46.99.
  const double d = std::clamp(length(to), std::abs(first - second) + 0.01, first + second - 0.01);
  const double base = f.angle_of(to);
  // The law of cosines gives the angle at the root between the first bone and the line to the
  // target. For a leg with d = 33 it is (576 + 1089 - 529) / 1584, about 0.72, or 44 degrees.
  const double cos_a = (first * first + d * d - second * second) / (2 * first * d);
  const double a = std::acos(std::clamp(cos_a, -1.0, 1.0)) * 180.0 / std::numbers::pi;
  // Two joints fit, one on either side of the line to the target; the bend decides between them.
  const Vec2 one = root + f.dir(base + a) * first;
  const Vec2 two = root + f.dir(base - a) * first;
  // Multiplying by facing makes "forward" mean ahead of the figure in both views.
  if (bend == Bend::Forward) return f.facing * one.x > f.facing * two.x ? one : two;
  // The larger y is the lower point.
  return one.y > two.y ? one : two;
}

struct Limb {
  Vec2 root, middle, end;
};

// A two-bone limb's bones: their lengths, the way its middle joint bends, and their angles when the
// limb swings free.
struct Bones {
  // The lengths and the bend serve a placed limb, the angles a free one. The lengths are used in
  // both cases.
  double first_length, second_length;
  Bend bend;
  double first_angle, second_angle;
};

// The joints of a limb from `root`: reaching for `end` (from the pelvis) when the pose places it, or
// at the bones' own angles.
Limb limb_joints(const Frame& f, Vec2 root, const Bones& bones, const std::optional<Vec2>& end, Vec2 pelvis) {
  if (end) {
    // The end is given from the pelvis, not from the limb's root, so a planted foot or hand stays
    // put when the torso leans.
    const Vec2 target = pelvis + f.flip(*end);
    const Vec2 middle = reach(f, root, target, bones.first_length, bones.second_length, bones.bend);
    // The end is measured out from the middle joint instead of being set to the target. A target
    // out of reach then leaves the limb pointing at it, with the second bone at its true length.
    return {root, middle, middle + f.dir(f.angle_of(target - middle)) * bones.second_length};
  }
  // Both angles are measured from straight down; the second is not relative to the first, so
  // turning the upper bone alone leaves the lower one's direction unchanged.
  const Vec2 middle = root + f.dir(bones.first_angle) * bones.first_length;
  return {root, middle, middle + f.dir(bones.second_angle) * bones.second_length};
}

Limb leg_joints(const Frame& f, Vec2 hip, const LegPose& leg, const std::optional<Vec2>& ankle, Vec2 pelvis) {
  // Knees bend ahead of the figure, and elbows, in arm_joints, sag downwards.
  return limb_joints(f, hip, {kThigh, kShin, Bend::Forward, leg.thigh, leg.shin}, ankle, pelvis);
}

Limb arm_joints(const Frame& f, Vec2 shoulder, const ArmPose& arm, const std::optional<Vec2>& hand, Vec2 pelvis) {
  return limb_joints(f, shoulder, {kUpperArm, kForearm, Bend::Down, arm.upper, arm.fore}, hand, pelvis);
}

Vec2 unit(Vec2 v) {
  const double l = length(v);
  // A zero vector has no direction, so straight down stands in and the division by zero is
  // avoided.
  return l > 0 ? v * (1.0 / l) : Vec2{0, 1};
}

void paint_leg(Image& image, const Frame& f, const Limb& leg, double foot_angle, Shade shade) {
  const Vec2 shin_dir = unit(leg.end - leg.middle);
  const Vec2 foot_dir = f.dir(foot_angle);
  // The heel sits a little past the ankle along the shin and behind it along the foot, so the sole
  // follows both angles.
  const Vec2 heel = leg.end + shin_dir * 1.6 - foot_dir * 1.8;
  Layer foot;
  foot.add(Capsule{leg.end - shin_dir * 1.5, leg.end + shin_dir * 0.8, 2.6, 2.6}, kSkin);
  foot.add(Capsule{heel, heel + foot_dir * 9.5, 2.5, 2.0}, kSkin);
  foot.paint(image, kOutline, shade);

  // A second layer painted after the foot, so that the trouser hem and its outline lie over the
  // ankle. The cloth stops 2 pixels short of the joint, leaving some skin in view.
  Layer pants;
  pants.add(Capsule{leg.root, leg.middle, 7.2, 5.6}, kCloth);
  pants.add(Capsule{leg.middle, leg.end - shin_dir * 2.0, 5.4, 4.8}, kCloth);
  pants.paint(image, kOutline, shade);
}

void paint_arm(Image& image, const Frame& f, const Limb& arm, ArmPose::Hand hand, Shade shade) {
  const Vec2 fore_dir = unit(arm.end - arm.middle);
  Layer layer;
  layer.add(Ellipse{arm.root + Vec2{0, 0.5}, 4.8, 4.6, 0}, kSkin);
  layer.add(Capsule{arm.root, arm.middle, 4.3, 3.5}, kSkin);
  layer.add(Capsule{arm.middle, arm.end, 3.5, 3.0}, kSkin);
  // The glove's cuff starts 55 percent of the way down the forearm and runs to the wrist.
  layer.add(Capsule{arm.middle + (arm.end - arm.middle) * 0.55, arm.end, 3.3, 3.2}, kGlove);
  // This angle is measured from the x axis in radians, unlike the degrees from straight down that
  // Frame uses.
  const double along = std::atan2(fore_dir.y, fore_dir.x);
  if (hand == ArmPose::Hand::Fist) {
    layer.add(Ellipse{arm.end + fore_dir * 2.4, 3.9, 3.5, along}, kGlove);
  } else {
    // The open hand is longer and flatter than the fist and tilted by 0.35 radians, about 20
    // degrees. The tilt is multiplied by facing so that it mirrors with the figure.
    layer.add(Ellipse{arm.end + fore_dir * 3.0, 4.6, 2.8, along + f.facing * 0.35}, kSkin);
  }
  layer.paint(image, kOutline, shade);
}

// The body's own axes: up and forward are unit vectors at right angles. Parts placed by them lean
// with the torso without any angles of their own.
struct Torso {
  Vec2 pelvis, neck, up, forward;
};

void paint_torso(Image& image, const Torso& t, Pose::View view) {
  Layer body;
  body.add(Capsule{t.pelvis + t.up * 3 + t.forward * 0.5, t.neck - t.up * 6 + t.forward * 1.5, 8.2, 10.4}, kCloth);
  // The open collar of the jacket shows the chest.
  if (view == Pose::View::Front) {
    body.add(Polygon{{t.neck + t.forward * 0.5 - t.up * 1, t.neck + t.forward * 7.5 - t.up * 3,
                    t.pelvis + t.up * 13 + t.forward * 6.5},
                   2.5},
             kSkin);
  }
  body.paint(image, kOutline);
}

// The belt goes on last of the body, over the tops of the trousers.
void paint_belt(Image& image, const Frame& f, const Torso& t, Pose::View view) {
  Layer belt;
  const Vec2 waist = t.pelvis + t.up * 2.5;
  belt.add(Capsule{waist - t.forward * 7.4, waist + t.forward * 7.8, 2.3, 2.3}, kBelt);
  belt.paint(image, kOutline);
  // From behind, the knot is hidden by the body, so only the band is drawn.
  if (view == Pose::View::Back) return;
  Layer knot;
  const Vec2 k = waist + t.forward * 5.5;
  // The loose ends use flip, not the torso's axes, so they hang the same way however far the body
  // leans.
  knot.add(Capsule{k, k + f.flip({1.5, 9}), 1.6, 1.4}, kBelt, -1);
  knot.add(Capsule{k, k + f.flip({4.5, 8}), 1.6, 1.4}, kBelt);
  knot.add(Ellipse{k, 2.6, 2.4, 0}, kBelt, 1);
  knot.paint(image, kOutline);
}

void paint_head(Image& image, Vec2 neck, Vec2 up, Vec2 fwd, Pose::View view) {
  // The neck reaches 2 pixels past both its ends, and is painted before the head so that the head
  // covers its top.
  Layer neck_layer;
  neck_layer.add(Capsule{neck - up * 2, neck + up * (kNeck + 2), 3.4, 3.0}, kSkin);
  neck_layer.paint(image, kOutline);

  // The centre lies 3 + 6.6 - 1 = 8.6 above the base of the neck. The ellipse's lower edge is then
  // at 2, overlapping the neck by a pixel.
  const Vec2 centre = neck + fwd * 0.6 + up * (kNeck + kHeadRy - 1);
  // Head features are given as pixels ahead of and above the centre, so they turn with the head
  // and mirror with the view.
  auto local = [&](double ahead, double above) { return centre + fwd * ahead + up * above; };
  // The quarter turn makes this 0 for an upright head, where up is (0, -1) and its angle is minus
  // 90 degrees.
  const double tilt = std::atan2(up.y, up.x) + std::numbers::pi / 2;

  // The tails start behind the centre and are painted first, so the head covers the ends where
  // they join the band.
  Layer band_tails;
  band_tails.add(Capsule{local(-4.5, 2.5), local(-10.5, -0.5), 1.4, 1.0}, kBelt, -1);
  band_tails.add(Capsule{local(-4.5, 2.5), local(-11.5, 3.5), 1.4, 1.1}, kBelt);
  band_tails.paint(image, kOutline);

  Layer head;
  head.add(Ellipse{centre, kHeadRx, kHeadRy, tilt}, kSkin);
  head.add(Capsule{local(1.5, -3.5), local(4.3, -2.2), 2.4, 2.2}, kSkin);  // jaw
  if (view == Pose::View::Front) {
    head.add(Polygon{{local(-6.3, 0.5), local(-6.0, 5.0), local(-3.5, 7.6), local(0.5, 8.1), local(4.4, 6.7),
                      local(6.2, 3.8), local(3.5, 4.3), local(1.5, 2.8), local(-1.0, 3.6), local(-2.6, 0.3),
                      local(-4.2, -3.0)},
                     2.0},
             kHair);
  } else {
    head.add(Polygon{{local(-6.0, -1.0), local(-6.3, 4.5), local(-3.5, 7.6), local(0.5, 8.1), local(4.4, 6.7),
                      local(6.3, 3.0), local(5.8, -1.5), local(3.0, -4.5)},
                     2.0},
             kHair);
  }
  head.add(Capsule{local(-5.6, 2.8), local(5.6, 2.8), 1.3, 1.3}, kBelt);
  head.paint(image, kOutline);

  if (view == Pose::View::Front) {
    // Set after the head is painted, or the skin would cover it. The eye is two pixels, one above
    // the other, and stays upright when the head tilts.
    const Vec2 eye = local(3.2, 0.6);
    image.set(static_cast<int>(eye.x), static_cast<int>(eye.y), kOutline);
    image.set(static_cast<int>(eye.x), static_cast<int>(eye.y) + 1, kOutline);
  }
}

}  // namespace

void draw_fighter(Image& image, const Pose& pose, Vec2 pelvis) {
  const Frame f{pose.view == Pose::View::Front ? 1.0 : -1.0};
  Torso torso;
  torso.pelvis = pelvis;
  // Leaning subtracts from the angle, so a positive lean tips the figure ahead: 10 gives direction
  // 170, slightly forward of straight up. The forward axis drops by the same amount and stays at
  // right angles.
  torso.up = f.dir(180 - pose.lean);
  torso.forward = f.dir(90 - pose.lean);
  torso.neck = pelvis + torso.up * kTorso;
  const Vec2 shoulder = torso.neck - torso.up * kShoulderDrop;
  // The near and far joints are set apart along the forward axis, so that the two limbs of a pair
  // do not fully cover each other.
  const Vec2 near_shoulder = shoulder + torso.forward * 1.0;
  const Vec2 far_shoulder = shoulder - torso.forward * 3.0 + torso.up * 0.5;
  const Vec2 near_hip = pelvis + torso.forward * 2.0;
  const Vec2 far_hip = pelvis - torso.forward * 2.5;

  const Limb near_leg = leg_joints(f, near_hip, pose.near_leg, pose.near_ankle, pelvis);
  const Limb far_leg = leg_joints(f, far_hip, pose.far_leg, pose.far_ankle, pelvis);
  const Limb near_arm = arm_joints(f, near_shoulder, pose.near_arm, pose.near_hand, pelvis);
  const Limb far_arm = arm_joints(f, far_shoulder, pose.far_arm, pose.far_hand, pelvis);
  // A placed ankle means a foot flat on the ground, pointing straight ahead at 90 degrees; the
  // pose's foot angle counts only for a leg that swings free.
  const double near_foot = pose.near_ankle ? 90 : pose.near_leg.foot;
  const double far_foot = pose.far_ankle ? 90 : pose.far_leg.foot;

  // Turned round, the limbs that were nearest the viewer are now behind the body.
  const bool turned = pose.view == Pose::View::Back;
  // Only the painting order and the shading swap with the view. The joints above were solved for
  // near and far as the pose names them, so each limb's hand and foot angle must be swapped along
  // with it.
  const Limb& back_arm = turned ? near_arm : far_arm;
  const Limb& front_arm = turned ? far_arm : near_arm;
  const Limb& back_leg = turned ? near_leg : far_leg;
  const Limb& front_leg = turned ? far_leg : near_leg;
  const ArmPose& back_arm_pose = turned ? pose.near_arm : pose.far_arm;
  const ArmPose& front_arm_pose = turned ? pose.far_arm : pose.near_arm;

  // Painted from back to front, as later parts cover earlier ones. The front leg comes before the
  // belt, which must lie over the trouser top, and the front arm comes last, across everything.
  paint_arm(image, f, back_arm, back_arm_pose.hand, Shade::Shadowed);
  paint_leg(image, f, back_leg, turned ? near_foot : far_foot, Shade::Shadowed);
  paint_torso(image, torso, pose.view);
  // The head's angle adds to the lean, so a head value of 0 keeps it in line with the torso.
  paint_head(image, torso.neck, f.dir(180 - pose.lean - pose.head), f.dir(90 - pose.lean - pose.head), pose.view);
  paint_leg(image, f, front_leg, turned ? far_foot : near_foot, Shade::Lit);
  paint_belt(image, f, torso, pose.view);
  paint_arm(image, f, front_arm, front_arm_pose.hand, Shade::Lit);
}

}  // namespace fighter
