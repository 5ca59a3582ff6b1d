// Colours of the sample palette. Entries the fighter does not use hold a grey ramp and a colour
// cube, so that art drawn against this palette has something to pick from.
#include "tools/fighter/palette.h"

#include <algorithm>
#include <cmath>

namespace fighter {
namespace {

struct Rgb {
  double r, g, b;  // 0 to 63
};

void put(Palette& pal, int index, Rgb c) {
  auto component = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L)); };
  pal[static_cast<size_t>(index) * 3 + 0] = component(c.r);
  pal[static_cast<size_t>(index) * 3 + 1] = component(c.g);
  pal[static_cast<size_t>(index) * 3 + 2] = component(c.b);
}

// A ramp through the listed key colours, spread evenly from its darkest entry to its lightest.
void put_ramp(Palette& pal, Ramp ramp, std::initializer_list<Rgb> keys) {
  const std::vector<Rgb> k(keys);
  for (int i = 0; i < ramp.count; ++i) {
    const double t = ramp.count > 1 ? static_cast<double>(i) / (ramp.count - 1) * (k.size() - 1) : 0;
    const size_t a = std::min(static_cast<size_t>(t), k.size() - 2);
    const double f = t - a;
    put(pal, ramp.first + i,
        {k[a].r + (k[a + 1].r - k[a].r) * f, k[a].g + (k[a + 1].g - k[a].g) * f, k[a].b + (k[a + 1].b - k[a].b) * f});
  }
}

}  // namespace

Palette sample_palette() {
  Palette pal{};
  put(pal, kTitleGround, {2, 2, 7});
  put(pal, kFightGround, {22, 19, 17});
  put(pal, kTitleShadow, {30, 6, 8});
  put(pal, kTitleText, {63, 54, 22});
  put(pal, kOutline, {3, 2, 4});
  put(pal, kEyeWhite, {60, 60, 58});

  put_ramp(pal, kSkin, {{18, 9, 5}, {38, 22, 13}, {52, 35, 24}, {60, 47, 36}});
  put_ramp(pal, kCloth, {{2, 5, 14}, {6, 13, 30}, {13, 25, 46}, {28, 42, 60}});
  put_ramp(pal, kBelt, {{22, 3, 3}, {42, 8, 6}, {56, 18, 10}, {62, 36, 24}});
  put_ramp(pal, kHair, {{5, 4, 6}, {12, 9, 12}, {24, 19, 22}});
  put_ramp(pal, kGlove, {{10, 9, 8}, {30, 26, 20}, {46, 42, 34}, {58, 56, 50}});
  put_ramp(pal, kFire, {{28, 4, 0}, {50, 12, 0}, {63, 32, 0}, {63, 52, 8}, {63, 62, 40}, {63, 63, 63}});

  for (int i = 0; i < 32; ++i) put(pal, 80 + i, {i * 63.0 / 31, i * 63.0 / 31, i * 63.0 / 31});
  for (int i = 0; i < 6 * 6 * 4; ++i) {
    put(pal, 112 + i, {(i % 6) * 63.0 / 5, (i / 6 % 6) * 63.0 / 5, (i / 36) * 63.0 / 3});
  }
  put(pal, kTransparent, {63, 0, 63});
  return pal;
}

}  // namespace fighter
