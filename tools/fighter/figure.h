// The fighter's skeleton: a pose of joint angles, and the drawing of the posed body.
#pragma once

#include <optional>

#include "tools/fighter/raster.h"

namespace fighter {

// Angles are in degrees, each the direction of a bone on the screen: 0 points straight down,
// +90 points the way the fighter faces, -90 behind him, 180 straight up.
struct ArmPose {
  double upper = 20;
  double fore = 150;
  enum class Hand { Fist, Open } hand = Hand::Fist;
};

struct LegPose {
  double thigh = 0;
  double shin = 0;
  double foot = 90;
};

struct Pose {
  double lean = 0;  // torso: 0 upright, positive forward
  double head = 0;  // head tilt added to the torso's
  ArmPose near_arm, far_arm;
  LegPose near_leg, far_leg;
  // The near leg or arm can instead reach a point (ankle or hand), from the pelvis, bending its
  // joint to fit; legs bend their knee forward, arms their elbow down.
  std::optional<Vec2> near_ankle, far_ankle;
  std::optional<Vec2> near_hand, far_hand;
  enum class View { Front, Back } view = View::Front;  // Back: turned away, mid-spin
};

// Draws the posed fighter with his pelvis at `pelvis` on a screen-sized image.
void draw_fighter(Image& image, const Pose& pose, Vec2 pelvis);

}  // namespace fighter
