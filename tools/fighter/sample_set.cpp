// Placing each drawn frame: cropped to its pixels, with offsets that stand the fighter on the
// ground row at the position the demo draws it.
#include "tools/fighter/sample_set.h"

#include <optional>

#include "demo/move_table.h"
#include "platform/vga_mode.h"
#include "support/error.h"
#include "tools/fighter/figure.h"
#include "tools/fighter/moves.h"
#include "tools/fighter/palette.h"
#include "tools/fighter/projectile.h"

namespace fighter {
namespace {

// Frames are drawn on a canvas whose column kCanvasX is the x the demo draws at, with room
// behind for the spin and ahead for the kicks.
constexpr int kCanvasX = 100;
constexpr double kCanvasPelvisY = 110;

lib::FrameImage placed(const Image& canvas, int anchor_x, int bottom_row, int drawn_y) {
  const Bounds b = drawn_bounds(canvas);
  const Image cut = crop(canvas, b);
  lib::FrameImage f;
  f.width = static_cast<int16_t>(cut.width);
  f.height = static_cast<int16_t>(cut.height);
  f.x_offset = static_cast<int16_t>(b.x0 - kCanvasX);
  f.y_offset = static_cast<int16_t>(bottom_row - (cut.height - 1) - drawn_y);
  // Mirrored, the frame turns about the same column, so a turned fighter stays where he stood.
  const int anchor_col = anchor_x - b.x0;
  f.mirrored_x_offset = static_cast<int16_t>(2 * anchor_col - cut.width + 1);
  f.pixels = cut.pixels;
  return f;
}

// The y the demo draws a frame file at; every file the art draws is one the demo reads.
int drawn_y_of(const std::string& name) {
  const std::optional<demo::Placement> place = demo::placement_of(name);
  if (!place) throw korvath::Error(name + " is drawn but the demo never shows it");
  return place->y;
}

SampleFrame fighter_frame(const FighterFrame& posed) {
  Image canvas(pc::kScreenWidth, pc::kScreenHeight);
  const Vec2 pelvis{kCanvasX + kPelvisFromX + posed.pelvis_dx, kCanvasPelvisY};
  draw_fighter(canvas, posed.pose, pelvis);
  if (posed.glow > 0) paint_glow(canvas, pelvis + posed.glow_at, posed.glow);
  SampleFrame out;
  out.name = posed.name;
  out.drawn_y = drawn_y_of(posed.name);
  out.airborne = posed.airborne;
  out.image = placed(canvas, kCanvasX + kPelvisFromX, kGroundRow - posed.airborne, out.drawn_y);
  return out;
}

// The projectile flies at the height of the thrown hands: its middle row is this screen row.
constexpr int kFlightRow = 101;

SampleFrame projectile_frame(std::string_view name, const Image& art) {
  SampleFrame out;
  out.name = std::string(name);
  out.drawn_y = drawn_y_of(out.name);
  lib::FrameImage& f = out.image;
  f.width = static_cast<int16_t>(art.width);
  f.height = static_cast<int16_t>(art.height);
  f.x_offset = 0;
  f.y_offset = static_cast<int16_t>(kFlightRow - art.height / 2 - out.drawn_y);
  f.mirrored_x_offset = 0;
  f.pixels = art.pixels;
  return out;
}

}  // namespace

std::vector<SampleFrame> sample_frames() {
  std::vector<SampleFrame> out;
  for (const FighterFrame& posed : fighter_frames()) out.push_back(fighter_frame(posed));
  out.push_back(projectile_frame(demo::kFireballFrame, fireball_in_flight()));
  out.push_back(projectile_frame(demo::kBurstFrame, fireball_burst()));
  return out;
}

std::vector<SampleFile> sample_files() {
  std::vector<SampleFile> out;
  for (SampleFrame& frame : sample_frames()) {
    lib::SpriteSetFile file;
    file.frames.push_back(std::move(frame.image));
    out.push_back({frame.name, lib::encode_sprite_file(file)});
  }
  const Palette pal = sample_palette();
  out.push_back({std::string(demo::kPaletteFile), std::vector<uint8_t>(pal.begin(), pal.end())});
  return out;
}

}  // namespace fighter
