// Rasterising, outlining and shading of the fighter's layers.
#include "tools/fighter/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace fighter {

// Turns simple shapes into shaded, outlined pixels. Layer::add collects parts; Layer::paint tests
// pixel centres against them through hit, records the front part and its surface normal per pixel,
// tidies the silhouette, turns normals into ramp steps, smooths those and only then writes
// colours. Coverage carries the part indices between these stages, so tidying must come before
// shading, and shading before smoothing. The image functions at the end find, cut out and flip
// what was drawn, with kTransparent marking empty pixels.
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, double k) { return {a.x * k, a.y * k}; }
double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double length(Vec2 a) { return std::sqrt(dot(a, a)); }

// A new image starts wholly transparent; drawn_bounds depends on this to tell drawn pixels from
// empty ones.
Image::Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kTransparent) {}

// Positions outside the image are ignored, so a caller may draw past an edge.
void Image::set(int x, int y, uint8_t colour) {
  if (contains(x, y)) pixels[static_cast<size_t>(y) * width + x] = colour;
}

namespace {

// Light from the upper left and in front of the figure.
constexpr std::array<double, 3> kLight = {-0.58, -0.52, 0.62};

// outward: from the shape's core to the point, 0 at the core and of length 1 at the rim.
SurfaceHit bulge(Vec2 outward) {
  // Rounding can push the squared length just above 1; the cap keeps the square root from becoming
  // NaN. An offset of 0.6 to the right gives the normal (0.6, 0, 0.8).
  const double r2 = std::min(1.0, dot(outward, outward));
  return {outward.x, outward.y, std::sqrt(1.0 - r2)};
}

std::optional<SurfaceHit> hit_capsule(const Capsule& c, Vec2 p) {
  const Vec2 axis = c.b - c.a;
  const double len2 = dot(axis, axis);
  // t is the nearest place on the axis, held between the two ends so that the caps come out round.
  // When both ends coincide it stays 0, which avoids dividing by zero and leaves a circle of
  // radius ra.
  const double t = len2 > 0 ? std::clamp(dot(p - c.a, axis) / len2, 0.0, 1.0) : 0.0;
  // The radius runs evenly from end to end: with ra 4 and rb 2, halfway along it is 3.
  const double radius = c.ra + (c.rb - c.ra) * t;
  const Vec2 off = p - (c.a + axis * t);
  const double d = length(off);
  if (d > radius || radius <= 0) return std::nullopt;
  return bulge(off * (1.0 / radius));
}

std::optional<SurfaceHit> hit_ellipse(const Ellipse& e, Vec2 p) {
  const Vec2 d = p - e.centre;
  const double c = std::cos(e.angle), s = std::sin(e.angle);
  // Turning the point into the ellipse's own axes and dividing by the radii makes the ellipse a
  // unit circle, so one length test decides the hit.
  const Vec2 local{(d.x * c + d.y * s) / e.rx, (-d.x * s + d.y * c) / e.ry};
  if (dot(local, local) > 1.0) return std::nullopt;
  // The offset is turned back to screen axes because kLight is given in them; without this the
  // highlight would rotate with the ellipse.
  const Vec2 world{local.x * c - local.y * s, local.x * s + local.y * c};
  return bulge(world);
}

bool inside_polygon(const std::vector<Vec2>& pts, Vec2 p) {
  bool inside = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const Vec2 a = pts[i], b = pts[j];
    // Counts the edges crossed by a ray going right; an odd count means inside. Comparing with >
    // at both ends counts a vertex shared by two edges on one side only, and skips level edges, so
    // the division never has a zero divisor.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

std::optional<SurfaceHit> hit_polygon(const Polygon& poly, Vec2 p) {
  if (poly.points.size() < 3 || !inside_polygon(poly.points, p)) return std::nullopt;
  double best = std::numeric_limits<double>::max();
  Vec2 outward{};
  for (size_t i = 0, j = poly.points.size() - 1; i < poly.points.size(); j = i++) {
    const Vec2 a = poly.points[j], b = poly.points[i];
    const Vec2 edge = b - a;
    const double len2 = dot(edge, edge);
    const double t = len2 > 0 ? std::clamp(dot(p - a, edge) / len2, 0.0, 1.0) : 0.0;
    const Vec2 to_point = p - (a + edge * t);
    const double d = length(to_point);
    if (d < best) {
      best = d;
      // Points from p to the nearest edge, the way the surface falls off. A point exactly on the
      // edge has no such direction and is left facing the viewer.
      outward = d > 0 ? to_point * (-1.0 / d) : Vec2{};
    }
  }
  // Only a band of width bevel along the edges is rounded; anything deeper is flat. With a bevel
  // of 4, a point 1 from the edge gets 0.75, and one 4 or more away gets 0.
  const double rim = std::clamp(1.0 - best / poly.bevel, 0.0, 1.0);
  return bulge(outward * rim);
}

int ramp_step(const SurfaceHit& h, Ramp ramp, int brightness_steps, Shade shade) {
  const double lambert = std::max(0.0, h.nx * kLight[0] + h.ny * kLight[1] + h.nz * kLight[2]);
  // The small constant is light that reaches even surfaces turned away. A surface facing the
  // viewer gets 0.62 + 0.08 = 0.70, which on a 5-entry ramp is 2.8, rounded to step 3, or step 2
  // when shadowed.
  const double light = 0.08 + 1.0 * lambert;
  int step = static_cast<int>(std::lround(light * (ramp.count - 1))) + brightness_steps;
  if (shade == Shade::Shadowed) step -= 1;
  return std::clamp(step, 0, ramp.count - 1);
}

struct Coverage {
  int width, height;
  std::vector<int> owner;  // part index per pixel, -1 outside

  // Off-image positions count as uncovered, so neighbours works at the border and a figure cut by
  // the image edge is outlined there.
  bool in(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && owner[static_cast<size_t>(y) * width + x] >= 0;
  }
  int& at(int x, int y) { return owner[static_cast<size_t>(y) * width + x]; }
  int neighbours(int x, int y) const {
    return in(x - 1, y) + in(x + 1, y) + in(x, y - 1) + in(x, y + 1);
  }
};

// Pixels that hang on by one side, and pinholes, are the stray pixels a shape edge leaves at
// this size; clearing them keeps the outline one clean line.
void tidy(Coverage& cov) {
  // Each pass gathers its changes before applying them, so the result does not depend on scan
  // order. The second pass catches pixels left loose by the first.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::pair<int, int>> drop, fill;
    for (int y = 0; y < cov.height; ++y) {
      for (int x = 0; x < cov.width; ++x) {
        const int n = cov.neighbours(x, y);
        if (cov.in(x, y) && n <= 1) drop.emplace_back(x, y);
        if (!cov.in(x, y) && n >= 3) fill.emplace_back(x, y);
      }
    }
    for (auto [x, y] : drop) cov.at(x, y) = -1;
    for (auto [x, y] : fill) {
      // A filled pinhole joins the part of its first covered neighbour, tried left, right, up,
      // down, so that it has a ramp to be coloured from.
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        if (cov.in(x + dx, y + dy)) {
          cov.at(x, y) = cov.at(x + dx, y + dy);
          break;
        }
      }
    }
  }
}

// A shade pixel that no side neighbour shares is noise in the banding; it takes the commonest
// shade around it.
void smooth_bands(std::vector<int>& steps, const Coverage& cov, const std::vector<bool>& interior) {
  // Results go to a copy while the old steps are read, otherwise one corrected pixel would
  // influence the next.
  std::vector<int> out = steps;
  for (int y = 0; y < cov.height; ++y) {
    for (int x = 0; x < cov.width; ++x) {
      const size_t i = static_cast<size_t>(y) * cov.width + x;
      if (!interior[i]) continue;
      std::array<int, 4> around{};
      int count = 0;
      bool shared = false;
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nx = x + dx, ny = y + dy;
        if (!cov.in(nx, ny)) continue;
        const size_t j = static_cast<size_t>(ny) * cov.width + nx;
        // Outline pixels and other parts do not vote: their steps are never shown or belong to a
        // different ramp.
        if (!interior[j] || cov.owner[j] != cov.owner[i]) continue;
        around[count++] = steps[j];
        shared = shared || steps[j] == steps[i];
      }
      // One neighbour alone is too little evidence to change a pixel. With two or more, a step of
      // 3 among 2, 2, 4 and 1 becomes 2; on a tie the first in left, right, up, down order wins.
      if (shared || count < 2) continue;
      int best = around[0], best_count = 0;
      for (int a = 0; a < count; ++a) {
        const int n = static_cast<int>(std::count(around.begin(), around.begin() + count, around[a]));
        if (n > best_count) best_count = n, best = around[a];
      }
      out[i] = best;
    }
  }
  steps = std::move(out);
}

Bounds clamp_bounds(double x0, double y0, double x1, double y1, int width, int height) {
  // Corners are inclusive and widened by a pixel before being cut to the image. A shape wholly off
  // the image ends with its first corner past its last, so loops over the box do nothing.
  return {std::max(0, static_cast<int>(std::floor(x0)) - 1), std::max(0, static_cast<int>(std::floor(y0)) - 1),
          std::min(width - 1, static_cast<int>(std::ceil(x1)) + 1),
          std::min(height - 1, static_cast<int>(std::ceil(y1)) + 1)};
}

Bounds shape_bounds(const Shape& shape, int width, int height) {
  return std::visit(
      [&](const auto& s) -> Bounds {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Capsule>) {
          const double r = std::max(s.ra, s.rb);
          return clamp_bounds(std::min(s.a.x, s.b.x) - r, std::min(s.a.y, s.b.y) - r,
                              std::max(s.a.x, s.b.x) + r, std::max(s.a.y, s.b.y) + r, width, height);
        } else if constexpr (std::is_same_v<T, Ellipse>) {
          // The larger radius is used both ways, which covers the ellipse at any angle without
          // working out its turned extent.
          const double r = std::max(s.rx, s.ry);
          return clamp_bounds(s.centre.x - r, s.centre.y - r, s.centre.x + r, s.centre.y + r, width, height);
        } else {
          double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
          for (Vec2 v : s.points) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
          }
          return clamp_bounds(x0, y0, x1, y1, width, height);
        }
      },
      shape);
}

}  // namespace

std::optional<SurfaceHit> hit(const Shape& shape, Vec2 p) {
  return std::visit(
      [&](const auto& s) -> std::optional<SurfaceHit> {
        using T = std::decay_t<decltype(s)>;
        // A further kind of shape needs a branch here and in shape_bounds, whose last branch
        // expects polygon points.
        if constexpr (std::is_same_v<T, Capsule>) return hit_capsule(s, p);
        if constexpr (std::is_same_v<T, Ellipse>) return hit_ellipse(s, p);
        if constexpr (std::is_same_v<T, Polygon>) return hit_polygon(s, p);
      },
      shape);
}

void Layer::add(Shape shape, Ramp ramp, int brightness_steps) {
  parts_.push_back({std::move(shape), ramp, brightness_steps});
}

// Pixels no part covers keep what target held, so layers can be painted over one another, back to
// front.
void Layer::paint(Image& target, uint8_t outline, Shade shade) const {
  Coverage cov{target.width, target.height, std::vector<int>(target.pixels.size(), -1)};
  std::vector<SurfaceHit> hits(target.pixels.size());
  for (size_t p = 0; p < parts_.size(); ++p) {
    const Bounds box = shape_bounds(parts_[p].shape, target.width, target.height);
    for (int y = box.y0; y <= box.y1; ++y) {
      for (int x = box.x0; x <= box.x1; ++x) {
        // Parts are painted in order: a later one sits in front where both cover a pixel.
        if (auto h = hit(parts_[p].shape, {x + 0.5, y + 0.5})) {
          const size_t i = static_cast<size_t>(y) * target.width + x;
          // Owner and normal are replaced together; shading pairs the part's ramp with this
          // normal.
          cov.owner[i] = static_cast<int>(p);
          hits[i] = *h;
        }
      }
    }
  }
  tidy(cov);

  std::vector<bool> interior(target.pixels.size(), false);
  std::vector<int> steps(target.pixels.size(), 0);
  for (int y = 0; y < target.height; ++y) {
    for (int x = 0; x < target.width; ++x) {
      const size_t i = static_cast<size_t>(y) * target.width + x;
      if (!cov.in(x, y)) continue;
      // Any part of the layer counts as a covered neighbour, so the outline follows the joint
      // silhouette and draws no line where two parts meet. It takes the silhouette's own edge
      // pixels and does not widen the figure.
      interior[i] = cov.neighbours(x, y) == 4;
      const Part& part = parts_[static_cast<size_t>(cov.owner[i])];
      steps[i] = ramp_step(hits[i], part.ramp, part.brightness_steps, shade);
    }
  }
  smooth_bands(steps, cov, interior);

  for (int y = 0; y < target.height; ++y) {
    for (int x = 0; x < target.width; ++x) {
      const size_t i = static_cast<size_t>(y) * target.width + x;
      if (!cov.in(x, y)) continue;
      const Part& part = parts_[static_cast<size_t>(cov.owner[i])];
      target.pixels[i] = interior[i] ? static_cast<uint8_t>(part.ramp.first + steps[i]) : outline;
    }
  }
}

Bounds drawn_bounds(const Image& image) {
  // Starts inside out so that the first drawn pixel sets all four sides; x1 still at -1 afterwards
  // means nothing was drawn.
  Bounds b{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == kTransparent) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  }
  if (b.x1 < 0) return Bounds{};
  return b;
}

Image crop(const Image& image, const Bounds& bounds) {
  if (bounds.empty()) return Image{};
  // Both corners belong to the box, hence the added 1: columns 3 to 7 make an image 5 wide.
  Image out(bounds.x1 - bounds.x0 + 1, bounds.y1 - bounds.y0 + 1);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.set(x, y, image.at(bounds.x0 + x, bounds.y0 + y));
  }
  return out;
}

Image mirrored(const Image& image) {
  Image out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    // Column 0 of a 40-wide image goes to column 39, so empty margins swap sides too.
    for (int x = 0; x < image.width; ++x) out.set(image.width - 1 - x, y, image.at(x, y));
  }
  return out;
}

}  // namespace fighter
