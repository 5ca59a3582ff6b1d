// Fire is shaded by heat, not by light: hottest at the core, so the ramp runs outward from white
// through yellow and orange to a dark red rim.
#include "tools/fighter/projectile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "tools/fighter/palette.h"

namespace fighter {
namespace {

using Heat = std::function<double(Vec2)>;  // above 0 inside the fire, 1 at its hottest

void paint_heat(Image& image, const Heat& heat) {
  Image shape(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double h = heat({x + 0.5, y + 0.5});
      if (h <= 0) continue;
      const int step = std::clamp(static_cast<int>(std::lround(0.15 + h * (kFire.count - 1))), 1, kFire.count - 1);
      shape.set(x, y, static_cast<uint8_t>(kFire.first + step));
    }
  }
  auto filled = [&](int x, int y) { return shape.contains(x, y) && shape.at(x, y) != kTransparent; };
  // Flame tips thinner than two pixels would leave single stray pixels; they are trimmed.
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<std::pair<int, int>> loose;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int sides = filled(x - 1, y) + filled(x + 1, y) + filled(x, y - 1) + filled(x, y + 1);
        if (filled(x, y) && sides <= 1) loose.emplace_back(x, y);
      }
    }
    for (auto [x, y] : loose) shape.set(x, y, kTransparent);
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!filled(x, y)) continue;
      const bool rim = !filled(x - 1, y) || !filled(x + 1, y) || !filled(x, y - 1) || !filled(x, y + 1);
      image.set(x, y, rim ? kFire.first : shape.at(x, y));
    }
  }
}

double ball(Vec2 p, Vec2 centre, double radius) { return 1.0 - length(p - centre) / radius; }

}  // namespace

void paint_glow(Image& image, Vec2 centre, double radius) {
  paint_heat(image, [&](Vec2 p) { return ball(p, centre, radius); });
}

Image fireball_in_flight() {
  Image image(40, 22);
  const Vec2 core{30, 11};
  paint_heat(image, [&](Vec2 p) {
    double h = ball(p, core, 9.5);
    // Three tongues of flame trail behind the ball, each thinning towards its tip.
    const double behind = core.x - p.x;
    if (behind > 0) {
      for (int k = 0; k < 3; ++k) {
        const double reach = 30 - 6 * std::abs(k - 1);
        const double t = behind / reach;
        if (t >= 1) continue;
        const double axis = core.y + (k - 1) * 5.0 * t + std::sin(t * 4.0 + k) * 0.8;
        const double half = (6.5 - 2.0 * std::abs(k - 1)) * (1 - t) + 1.2;
        const double across = 1 - std::abs(p.y - axis) / half;
        if (across > 0) h = std::max(h, across * (1 - t) * 0.85);
      }
    }
    return h;
  });
  return image;
}

Image fireball_burst() {
  Image image(38, 38);
  const Vec2 centre{19, 19};
  paint_heat(image, [&](Vec2 p) {
    const Vec2 d = p - centre;
    const double angle = std::atan2(d.y, d.x);
    // Nine flames, long and short in turn, round a hot core.
    const double spikes = 0.5 + 0.5 * std::cos(angle * 9);
    const double radius = 9 + 9 * std::pow(spikes, 2.0) * (0.75 + 0.25 * std::cos(angle * 2 + 1));
    return 1.0 - length(d) / radius;
  });
  return image;
}

}  // namespace fighter
