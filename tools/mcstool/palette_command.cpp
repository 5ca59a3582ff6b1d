// palette: a palette file from the palette of an indexed PNG, or a swatch picture of a palette file.

#include "tools/mcstool/commands.h"
#include "tools/mcstool/files.h"

namespace tools {
namespace {

constexpr int kSwatchCell = 8;  // each colour a square of this many pixels, 16 colours a row

void write_swatch(const Palette& palette, const path& png) {
  const int side = 16 * kSwatchCell;
  std::vector<uint8_t> pixels(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      pixels[static_cast<size_t>(y) * side + x] = static_cast<uint8_t>((y / kSwatchCell) * 16 + x / kSwatchCell);
    }
  }
  support::write_output_with(png, kOutputDash, [&](support::OutputFile& out) {
    support::write_png_indexed(out, side, side, pixels, palette_to_rgb(palette));
  });
}

}  // namespace

void command_palette(const path& input, const path& output) {
  if (!is_png_input(input)) {
    write_swatch(read_palette_file(input), output);
    return;
  }
  const support::PngImage image = read_indexed_png(input);
  const Palette palette = palette_from_rgb(image.palette);
  support::write_output(output, palette, kOutputDash);
}

}  // namespace tools
