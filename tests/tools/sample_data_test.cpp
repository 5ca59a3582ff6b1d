// The generated data set: the demo's file names, feet on the ground row, clean pixels, and a
// palette whose fixed colours the title and the fight rely on.
#include <gtest/gtest.h>

#include <set>

#include "tools/fighter/moves.h"
#include "tools/fighter/palette.h"
#include "tools/fighter/sample_set.h"
#include "helpers/frame_file.h"

namespace {

// Compares the generated frames, files and palette with what the demo needs. The first test
// decodes each sprite file and matches the collected names against this list of 41: four single
// names and 37 numbered ones. The geometry and pixel tests share one generated set through
// frames(), and frames named ZD... also get the ground and outline checks. The last test reads the
// palette alone.
std::set<std::string> demo_file_names() {
  std::set<std::string> names = {"ZDSTAND.MCS", "POONG1.MCS", "POONG2.MCS", "ZELPAL.MCC"};
  const std::pair<const char*, int> stems[] = {{"ZDPOONG", 8}, {"ZDWALK", 5}, {"ZDKICK", 7}, {"ZDPUNCH", 3},
                                               {"ZDLKICK", 3}, {"ZDSKICK", 6}, {"ZDMKICK", 3}, {"ZDLPNCH", 2}};
  for (auto [stem, count] : stems) {
    for (int i = 1; i <= count; ++i) names.insert(std::string(stem) + std::to_string(i) + ".MCS");
  }
  return names;
}

// The static is filled on the first call and kept, so the tests share one set and the returned
// reference stays valid.
const std::vector<fighter::SampleFrame>& frames() {
  static const std::vector<fighter::SampleFrame> all = fighter::sample_frames();
  return all;
}

bool is_fighter(const fighter::SampleFrame& f) { return f.name.rfind("ZD", 0) == 0; }

TEST(SampleData, HoldsEveryFileTheDemoReadsAndEachDecodes) {
  std::set<std::string> names;
  for (const fighter::SampleFile& file : fighter::sample_files()) {
    names.insert(file.name);
    if (file.name == "ZELPAL.MCC") {
      // 256 colours of three bytes each; the palette is not a sprite file, so the loop skips the
      // decoding below.
      EXPECT_EQ(file.bytes.size(), 768u);
      continue;
    }
    const lib::SpriteSetFile set = lib::decode_sprite_file(file.bytes);
    // Fatal, because the next line indexes frames[0], which an empty set does not have.
    ASSERT_EQ(set.frames.size(), 1u) << file.name;
    EXPECT_GT(set.frames[0].width, 0) << file.name;
    // The subtraction is unsigned: a file shorter than the prefix would wrap to a huge number and
    // fail as well.
    EXPECT_LE(file.bytes.size() - lib::kFramePrefixBytes, 65534u) << file.name;
  }
  EXPECT_EQ(names, demo_file_names());
}

TEST(SampleData, FeetStandOnTheGroundRowExceptInTheTwoJumps) {
  std::set<std::string> jumps;
  for (const fighter::SampleFrame& f : frames()) {
    if (!is_fighter(f)) continue;
    const int bottom = f.drawn_y + f.image.y_offset + f.image.height - 1;
    // Rows count downwards, so a frame in the air ends that many rows above the ground: airborne
    // 15 puts the last row at kGroundRow - 15.
    EXPECT_EQ(bottom, fighter::kGroundRow - f.airborne) << f.name;
    if (f.airborne > 0) {
      jumps.insert(f.name);
      EXPECT_GE(f.airborne, 15) << f.name;  // clearly off the ground, not a slip of the feet
    }
  }
  EXPECT_EQ(jumps, (std::set<std::string>{"ZDPUNCH3.MCS", "ZDSKICK3.MCS"}));
}

TEST(SampleData, TheStandingFighterIsAboutAHundredPixelsTall) {
  for (const fighter::SampleFrame& f : frames()) {
    if (f.name == "ZDSTAND.MCS") {
      EXPECT_GE(f.image.height, 92);
      EXPECT_LE(f.image.height, 108);
    }
  }
}

TEST(SampleData, EveryFrameFitsTheScreenHeightWhereTheDemoDrawsIt) {
  for (const fighter::SampleFrame& f : frames()) {
    const int top = f.drawn_y + f.image.y_offset;
    EXPECT_GE(top, 0) << f.name;
    EXPECT_LE(top + f.image.height, 200) << f.name;
  }
}

// A drawn pixel with no drawn pixel on any side is a stray; an outline never leaves one.
TEST(SampleData, NoFrameHasAStrayPixel) {
  for (const fighter::SampleFrame& f : frames()) {
    const lib::FrameImage& im = f.image;
    // The bounds are tested before the index is formed, so neighbours outside the image may be
    // asked for and count as not drawn.
    auto drawn = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < im.width && y < im.height &&
             im.pixels[static_cast<size_t>(y) * im.width + x] != fighter::kTransparent;
    };
    int strays = 0;
    for (int y = 0; y < im.height; ++y) {
      for (int x = 0; x < im.width; ++x) {
        // Adds 0 or 1. Diagonal contact does not count: two pixels that touch only at a corner are
        // two strays.
        strays += drawn(x, y) && !drawn(x - 1, y) && !drawn(x + 1, y) && !drawn(x, y - 1) && !drawn(x, y + 1);
      }
    }
    EXPECT_EQ(strays, 0) << f.name;
  }
}

// The outline colour rims every frame: no edge pixel against the ground shows a body colour.
TEST(SampleData, FighterSilhouettesAreOutlined) {
  for (const fighter::SampleFrame& f : frames()) {
    if (!is_fighter(f)) continue;
    const lib::FrameImage& im = f.image;
    // Outside the image counts as transparent, so a body pixel on the image's border is an edge
    // pixel.
    auto at = [&](int x, int y) -> int {
      if (x < 0 || y < 0 || x >= im.width || y >= im.height) return fighter::kTransparent;
      return im.pixels[static_cast<size_t>(y) * im.width + x];
    };
    int unrimmed = 0;
    for (int y = 0; y < im.height; ++y) {
      for (int x = 0; x < im.width; ++x) {
        const int c = at(x, y);
        if (c == fighter::kTransparent || c == fighter::kOutline) continue;
        if (c >= fighter::kFire.first && c < fighter::kFire.first + fighter::kFire.count) continue;
        const bool edge = at(x - 1, y) == fighter::kTransparent || at(x + 1, y) == fighter::kTransparent ||
                          at(x, y - 1) == fighter::kTransparent || at(x, y + 1) == fighter::kTransparent;
        unrimmed += edge;
      }
    }
    EXPECT_EQ(unrimmed, 0) << f.name;
  }
}

// The weights add up to 1, so components of 0 to 63 give a result on that same scale, which the
// thresholds below use.
double luminance(const fighter::Palette& pal, int index) {
  return 0.3 * pal[3 * index] + 0.59 * pal[3 * index + 1] + 0.11 * pal[3 * index + 2];
}

TEST(SampleData, TitleColoursReadOnTheTitleGround) {
  const fighter::Palette pal = fighter::sample_palette();
  EXPECT_LT(luminance(pal, fighter::kTitleGround), 6);
  // Not implied by the next two checks: they alone would allow a gap of just over 26.
  EXPECT_GT(luminance(pal, fighter::kTitleText) - luminance(pal, fighter::kTitleGround), 35);
  EXPECT_GT(luminance(pal, fighter::kTitleShadow) - luminance(pal, fighter::kTitleGround), 6);
  EXPECT_GT(luminance(pal, fighter::kTitleText) - luminance(pal, fighter::kTitleShadow), 20);
  for (uint8_t component : pal) EXPECT_LE(component, 63);
}

}  // namespace
