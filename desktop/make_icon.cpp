// make-icon: the desktop icon, drawn from the sample fighter. Each size up to 64 is its own crop of one
// frame at one screen pixel a PC pixel, so the small icons stay sharp pixel art (16 is the head and its
// headband, 64 the fighter from the belt up); 128 and 256 are the 64 crop at two and four times.
#include <algorithm>
#include <iostream>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/move_table.h"
#include "support/command_line.h"
#include "support/png.h"
#include "tools/fighter/palette.h"
#include "tools/mcstool/files.h"
#include "video/spr.h"

namespace {

using std::filesystem::path;

constexpr const char* kFrameFile = "ZDPUNCH2.MCS";  // the fighter's guard: the head up, one fist raised
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kLargestCrop = 64;
constexpr uint8_t kTransparent = lib::kTransparentColour;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // palette indices, kTransparent where nothing is drawn
  uint8_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return kTransparent;
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// The first column and row with ink, and the middle of the ink in the top rows (the head).
struct HeadPlace {
  int top = 0, centre = 0;
};

HeadPlace head_of(const Picture& figure) {
  HeadPlace place;
  while (place.top < figure.height) {
    bool inked = false;
    for (int x = 0; x < figure.width; ++x) inked = inked || figure.at(x, place.top) != kTransparent;
    if (inked) break;
    ++place.top;
  }
  int left = figure.width, right = -1;
  for (int y = place.top; y < std::min(figure.height, place.top + 12); ++y) {
    for (int x = 0; x < figure.width; ++x) {
      if (figure.at(x, y) == kTransparent) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  place.centre = right < 0 ? figure.width / 2 : (left + right) / 2;
  return place;
}

// A square of `crop` PC pixels with the head at its top, a little below the edge, on a rounded tile of
// the demo's ground; each PC pixel `zoom` by `zoom` icon pixels.
std::vector<uint8_t> icon_pixels(const Picture& figure, int crop, int zoom, uint8_t ground) {
  const HeadPlace head = head_of(figure);
  const int left = head.centre - crop / 2, top = head.top - std::max(1, crop / 16);
  const int size = crop * zoom, radius = std::max(2, size / 8);
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size, kTransparent);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int cx = std::clamp(x, radius, size - 1 - radius), cy = std::clamp(y, radius, size - 1 - radius);
      const int dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy > radius * radius) continue;  // outside the tile's rounded corner
      const uint8_t ink = figure.at(left + x / zoom, top + y / zoom);
      pixels[static_cast<size_t>(y) * size + x] = ink == kTransparent ? ground : ink;
    }
  }
  return pixels;
}

Picture frame_picture(const lib::FrameImage& frame) {
  return {frame.width, frame.height, frame.pixels};
}

int make_icons(const path& data, const path& out) {
  const lib::SpriteSetFile set = tools::read_frame_file(data / kFrameFile);
  if (set.frames.empty()) throw korvath::Error((data / kFrameFile).string() + " holds no frame");
  const tools::Palette palette = tools::read_palette_file(data / demo::kPaletteFile);
  const std::vector<support::Rgb> colours = tools::palette_to_rgb(palette);
  const Picture figure = frame_picture(set.frames.front());
  for (const int size : kSizes) {
    const int crop = std::min(size, kLargestCrop), zoom = size / crop;
    const path folder = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(folder);
    support::write_png_indexed(folder / "korvath-demo.png", size, size, icon_pixels(figure, crop, zoom, fighter::kFightGround),
                               colours, kTransparent);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return support::run_reporting("make-icon", std::cerr, [&] {
    std::string data, out;
    support::CommandLine line("make-icon",
                              "Draws the desktop icon of korvath-demo from the sample fighter, at 16 to 256 pixels, "
                              "as OUT/NxN/apps/korvath-demo.png (the hicolor theme's layout).");
    line.app().add_option("DATA", data, "the sample data set (its frame files and palette)")->required()
        ->check(support::existing_directory());
    line.app().add_option("OUT", out, "the folder to write the icons into")->required();
    if (!line.parse({argv + 1, argv + argc}, std::cout)) return 0;
    return make_icons(data, out);
  });
}
