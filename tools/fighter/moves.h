// The fighter's frames: a pose for each of the demo's frame files (demo/move_table.h says where the
// demo draws each).
#pragma once

#include <string>
#include <vector>

#include "tools/fighter/figure.h"

namespace fighter {

// Screen row that the feet stand on in every frame that does not leave the ground.
inline constexpr int kGroundRow = 169;

// The fighter's pelvis stands this far right of the x the demo draws a frame at.
inline constexpr int kPelvisFromX = 30;

struct FighterFrame {
  std::string name;
  Pose pose;
  int airborne = 0;    // how far the lowest pixel stands above the ground row
  double pelvis_dx = 0;
  double glow = 0;     // radius of the fire gathering between the hands; 0 for none
  Vec2 glow_at;        // from the pelvis, facing right
};

std::vector<FighterFrame> fighter_frames();

}  // namespace fighter
