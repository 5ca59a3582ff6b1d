// The projectile of the throw: a ball of fire in flight and its burst, and the fire that
// gathers between the fighter's hands before it leaves.
#pragma once

#include "tools/fighter/raster.h"

namespace fighter {

// Both are drawn with their own top left corner at the origin of the returned image.
Image fireball_in_flight();
Image fireball_burst();

// A small ball of fire of the given radius centred on `centre`, over what the image holds.
void paint_glow(Image& image, Vec2 centre, double radius);

}  // namespace fighter
