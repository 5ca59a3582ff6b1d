// SprDraw and TxtPrint on the modelled PC, each against a plain loop that writes the same pixels into a
// linear 320 by 200 picture on the host.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "platform/vga_mode.h"
#include "runtime/program.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"
#include "helpers/frame_file.h"
#include "video/scr.h"
#include "video/spr.h"

namespace bench {

namespace {

// Times the modelled PC's sprite and text calls against host loops that store the same pixels in a
// byte array. For each case a fresh lib::Program is set up, the input is put into its memory, and
// time_pair runs the library call and the plain loop in turn. Both sides draw at the same place on
// every call, over what the call before left there. The results carry no goal, so they inform but
// cannot miss.
constexpr int16_t kSpriteWidth = 100, kSpriteHeight = 120;

// A figure on a transparent ground: an ellipse filling the frame, in every colour but the transparent one.
std::vector<uint8_t> figure_pixels() {
  std::vector<uint8_t> pixels;
  for (int r = 0; r < kSpriteHeight; ++r) {
    for (int c = 0; c < kSpriteWidth; ++c) {
      // Distances from the centre are doubled to stay whole numbers: over 100 columns dx runs from
      // -99 to 99. The test is the ellipse equation multiplied out, so nothing is divided or
      // rounded. A corner gives 141,134,400 + 141,610,000, above the limit of 144,000,000, and is
      // transparent. The largest sum, about 283 million, fits an int; a larger sprite needs this
      // checked again.
      const int dx = 2 * c - kSpriteWidth + 1, dy = 2 * r - kSpriteHeight + 1;
      const bool inside = dx * dx * kSpriteHeight * kSpriteHeight + dy * dy * kSpriteWidth * kSpriteWidth <=
                          kSpriteWidth * kSpriteWidth * kSpriteHeight * kSpriteHeight;
      // The remainder stays below kTransparentColour, so no pixel inside the ellipse turns
      // transparent by chance.
      pixels.push_back(inside ? static_cast<uint8_t>((r * kSpriteWidth + c) % lib::kTransparentColour)
                              : lib::kTransparentColour);
    }
  }
  return pixels;
}

struct Placement {
  const char* name;
  int16_t x, y;
  bool mirrored;
};

// The floor: the visible source bytes in drawing order, each stored unless it is transparent.
void plain_sprite(const std::vector<uint8_t>& source, const Placement& at, std::vector<uint8_t>& screen) {
  // Clips at the left and right edges only: x = -50 leaves screen columns 0 to 49, which show
  // source columns 50 to 99. Rows are not clipped, so y must keep all 120 on the screen; y = 40
  // ends at row 159.
  const int left = std::max<int>(0, at.x), right = std::min<int>(pc::kScreenWidth, at.x + kSpriteWidth);
  for (int r = 0; r < kSpriteHeight; ++r) {
    const uint8_t* row = source.data() + r * kSpriteWidth;
    uint8_t* line = screen.data() + (at.y + r) * pc::kScreenWidth;
    for (int x = left; x < right; ++x) {
      // Mirroring reads the row backwards: at x = 110, screen column 110 takes source column 99
      // and column 209 takes column 0.
      const int column = at.mirrored ? kSpriteWidth - 1 - (x - at.x) : x - at.x;
      const uint8_t byte = row[column];
      if (byte != lib::kTransparentColour) line[x] = byte;
    }
  }
  keep(screen.data());
}

void sprite(Report& report, const Placement& at) {
  lib::Program prog;
  lib::ScrInit();
  const pc::FarBuffer table = prog.machine.data().allocate(48);
  const pc::FarBuffer data = *prog.machine.far_heap().allocate_zeroed(65534);
  lib::SprSetTable(table);
  lib::SprSetData(0, data);
  const std::vector<uint8_t> pixels = figure_pixels();
  const std::vector<uint8_t> file = lib::encode_sprite_file({0, {{.width = kSpriteWidth, .height = kSpriteHeight, .pixels = pixels}}});
  // The memory gets the encoded file without its first kFramePrefixBytes.
  prog.machine.memory().write_block(data, std::span(file).subspan(lib::kFramePrefixBytes));
  lib::SprSetFacing(0, at.mirrored ? 1 : 0);
  std::vector<uint8_t> screen(pc::kScreenPixels);
  const Timing t = time_pair([&] { lib::SprDraw(0, 0, at.x, at.y); }, [&] { plain_sprite(pixels, at, screen); });
  report.add({.name = std::string("SprDraw 100x120 ") + at.name,
              .figure = per_second(t.subject, "sprites"),
              .subject_seconds = t.subject,
              .floor_seconds = t.floor});
}

// The floor: cells of 16 rows with a glyph's worth of set bits in each, written with the ColourWord rule.
void plain_text(int narrow, int wide, uint16_t colour, std::vector<uint8_t>& screen) {
  static constexpr std::array<uint16_t, 16> kRows = {0x0000, 0x3FFC, 0x2004, 0x2004, 0x27E4, 0x2424, 0x2424, 0x27E4,
                                                     0x2004, 0x2004, 0x3FFC, 0x0180, 0x0180, 0x7FFE, 0x0000, 0x0000};
  int x = 0;
  const auto cell = [&](int width) {
    for (int r = 0; r < 16; ++r) {
      uint8_t* line = screen.data() + r * pc::kScreenWidth + x;
      const uint16_t bits = width == 16 ? kRows[r] : static_cast<uint16_t>(kRows[r] & 0xFF00);
      for (int c = 0; c < width; ++c) {
        // The top bit is the leftmost pixel, so 0x3FFC sets columns 2 to 13. The pixel already
        // there goes into the rule too, so this is a read and a write.
        if (bits & (0x8000 >> c)) line[c] = lib::apply_colour_word(line[c], colour);
      }
    }
    x += width;
  };
  for (int i = 0; i < narrow; ++i) cell(8);
  for (int i = 0; i < wide; ++i) cell(16);
  keep(screen.data());
}

// narrow and wide must match the cells that utf8 fills, or the floor does a different amount of
// work. They must also fit one line, since plain_text does not wrap: 40 cells of 8 or 20 of 16
// both come to 320 pixels.
void text(Report& report, const char* name, const std::string& utf8, int narrow, int wide) {
  lib::Program prog;
  lib::ScrInit();
  const pc::FarBuffer line = prog.machine.data().make_text(lib::utf8_to_johab(utf8).bytes);
  std::vector<uint8_t> screen(pc::kScreenPixels);
  constexpr uint16_t kColour = 0x000F;
  const Timing t = time_pair([&] { lib::TxtPrint(0, 0, kColour, line); },
                             [&] { plain_text(narrow, wide, kColour, screen); });
  report.add({.name = name,
              .figure = per_second(t.subject, "lines"),
              .subject_seconds = t.subject,
              .floor_seconds = t.floor});
}

}  // namespace

void drawing(Report& report) {
  for (const Placement& at : {Placement{"as stored", 110, 40, false}, Placement{"mirrored", 110, 40, true},
                              Placement{"half off the left", -50, 40, false}}) {
    sprite(report, at);
  }
  text(report, "TxtPrint of 20 Hangul syllables", "한글글꼴미리보기뷁쀍가나다라마바사아자차", 0, 20);
  text(report, "TxtPrint of 40 Latin characters", "The quick brown fox jumps over a lazy do", 40, 0);
}

}  // namespace bench
