// A small indexed-colour raster for drawing the sample fighter: shapes are unioned into layers,
// and each layer is painted with a one-pixel outline and lit shading from a palette ramp.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "video/spr.h"

namespace fighter {

inline constexpr uint8_t kTransparent = lib::kTransparentColour;

struct Vec2 {
  double x = 0;
  double y = 0;
};

Vec2 operator+(Vec2 a, Vec2 b);
Vec2 operator-(Vec2 a, Vec2 b);
Vec2 operator*(Vec2 a, double k);
double dot(Vec2 a, Vec2 b);
double length(Vec2 a);

// Palette indices first .. first + count - 1, darkest first.
struct Ramp {
  uint8_t first = 0;
  uint8_t count = 1;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row-major, kTransparent where nothing is drawn

  Image() = default;
  Image(int w, int h);
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void set(int x, int y, uint8_t colour);
};

// A round-ended segment whose radius runs from ra at a to rb at b.
struct Capsule {
  Vec2 a, b;
  double ra = 1, rb = 1;
};

struct Ellipse {
  Vec2 centre;
  double rx = 1, ry = 1;
  double angle = 0;  // radians, rotation of the x axis
};

// A convex or concave polygon whose rim is bevelled over `bevel` pixels for the shading.
struct Polygon {
  std::vector<Vec2> points;
  double bevel = 3;
};

using Shape = std::variant<Capsule, Ellipse, Polygon>;

// The surface normal (z towards the viewer) where a pixel centre falls inside a shape.
struct SurfaceHit {
  double nx = 0, ny = 0, nz = 1;
};

std::optional<SurfaceHit> hit(const Shape& shape, Vec2 p);

enum class Shade { Lit, Shadowed };

// Shapes drawn as one piece: one outline around their union, each pixel shaded by the last
// shape added that covers it.
class Layer {
 public:
  void add(Shape shape, Ramp ramp, int brightness_steps = 0);
  void paint(Image& target, uint8_t outline, Shade shade = Shade::Lit) const;

 private:
  struct Part {
    Shape shape;
    Ramp ramp;
    int brightness_steps;
  };
  std::vector<Part> parts_;
};

// Drawn bounds of an image: the smallest rectangle holding every non-transparent pixel.
struct Bounds {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
  bool empty() const { return x1 < x0; }
};

Bounds drawn_bounds(const Image& image);
Image crop(const Image& image, const Bounds& bounds);
Image mirrored(const Image& image);

}  // namespace fighter
