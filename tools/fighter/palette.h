// The sample palette: the fixed colours the demo relies on and the ramps the fighter is shaded in.
#pragma once

#include <array>
#include <cstdint>

#include "services/pal.h"
#include "tools/fighter/raster.h"

namespace fighter {

// 256 colours of red, green, blue, 6 bits each: the bytes of the palette file.
using Palette = std::array<uint8_t, lib::kPaletteBytes>;

inline constexpr uint8_t kTitleGround = 0;
inline constexpr uint8_t kFightGround = 1;
inline constexpr uint8_t kTitleShadow = 2;
inline constexpr uint8_t kTitleText = 3;
inline constexpr uint8_t kOutline = 4;
inline constexpr uint8_t kEyeWhite = 5;

inline constexpr Ramp kSkin{16, 6};
inline constexpr Ramp kCloth{24, 6};
inline constexpr Ramp kBelt{32, 6};
inline constexpr Ramp kHair{40, 5};
inline constexpr Ramp kGlove{48, 5};
inline constexpr Ramp kFire{64, 12};

Palette sample_palette();

}  // namespace fighter
