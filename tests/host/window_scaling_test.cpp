// Where each scaling mode puts the picture in a window, and what its pixels become there.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "host/picture_scaling.h"

namespace host {
void PrintTo(const PictureRect& r, std::ostream* os) {
  *os << r.width << "x" << r.height << " at (" << r.x << ", " << r.y << ")";
}
}  // namespace host

namespace {

using host::PictureRect;
using host::Scaling;

struct RectCase {
  Scaling scaling;
  int width, height;
  PictureRect expected;
};

TEST(PictureRect, EachModeFillsWhatTheShapeAllowsCentred) {
  const RectCase cases[] = {
      {Scaling::kSharp, 800, 600, {0, 0, 800, 600}},
      {Scaling::kSharp, 700, 300, {150, 0, 400, 300}},     // wide: bars at the sides
      {Scaling::kSharp, 1920, 1080, {240, 0, 1440, 1080}},
      {Scaling::kSharp, 800, 1200, {0, 300, 800, 600}},    // tall: bars above and below
      {Scaling::kSharp, 200, 100, {33, 0, 133, 100}},      // smaller than the PC's picture
      {Scaling::kNearest, 700, 300, {150, 0, 400, 300}},
      {Scaling::kNearest, 1066, 800, {0, 0, 1066, 800}},
      {Scaling::kInteger, 1600, 1200, {0, 0, 1600, 1200}},  // 5 by 6: exactly 4:3
      {Scaling::kInteger, 1920, 1080, {320, 40, 1280, 1000}},  // 4 by 5
      {Scaling::kInteger, 1280, 1024, {0, 12, 1280, 1000}},
      {Scaling::kInteger, 1100, 900, {70, 50, 960, 800}},     // 3 by 4: the nearest shape that fits
      {Scaling::kInteger, 800, 600, {80, 100, 640, 400}},     // 2 by 2 is as near 4:3 as 2 by 3, and larger
      {Scaling::kInteger, 700, 300, {190, 50, 320, 200}},
      {Scaling::kInteger, 3000, 2200, {60, 0, 2880, 2200}},   // 9 by 11 beats the exact but smaller 5 by 6
      {Scaling::kInteger, 200, 100, {33, 0, 133, 100}},       // no whole factor fits: shrunk as nearest
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(std::string(host::scaling_name(c.scaling)) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    EXPECT_EQ(host::picture_rect(c.scaling, c.width, c.height), c.expected);
  }
}

TEST(PictureRect, StartSizeForEachScaleAndTheLargestThatFits) {
  EXPECT_EQ(host::scaled_window(1), (PictureRect{0, 0, 267, 200}));
  EXPECT_EQ(host::scaled_window(3), (PictureRect{0, 0, 800, 600}));
  EXPECT_EQ(host::scaled_window(6), (PictureRect{0, 0, 1600, 1200}));
  EXPECT_EQ(host::largest_scale(1280, 976), 4);
  EXPECT_EQ(host::largest_scale(1920, 1032), 5);
  EXPECT_EQ(host::largest_scale(100, 100), 1);
}

TEST(ScalingNames, RoundTripAndUnknownNames) {
  for (const Scaling scaling : {Scaling::kSharp, Scaling::kInteger, Scaling::kNearest}) {
    EXPECT_EQ(host::scaling_named(host::scaling_name(scaling)), scaling);
  }
  EXPECT_EQ(host::scaling_named("Sharp"), std::nullopt);
  EXPECT_EQ(host::scaling_named(""), std::nullopt);
}

// A frame whose every pixel has a colour of its own position, so that a scaled picture tells which
// source pixel each of its pixels took: red is the column, green the row.
pc::Frame position_frame() {
  pc::Frame frame;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) frame.pixels[y * 320 + x] = static_cast<uint8_t>((x + 3 * y) % 256);
  }
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7};
  return frame;
}

// Black and white columns, the hardest picture to keep crisp.
pc::Frame striped_frame() {
  pc::Frame frame;
  for (int i = 0; i < 320 * 200; ++i) frame.pixels[i] = static_cast<uint8_t>(i % 2);
  frame.palette[1] = {255, 255, 255};
  return frame;
}

TEST(SharpScaling, EverySourcePixelCoversTheSameWholeBlockBeforeTheFilter) {
  const pc::Frame frame = position_frame();
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1440, 1080}, std::pair{640, 400}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const host::PixelFactors factors = host::sharp_factors(width, height);
    // The largest whole factors that fit.
    EXPECT_LE(320 * factors.columns, width);
    EXPECT_GT(320 * (factors.columns + 1), width);
    EXPECT_LE(200 * factors.rows, height);
    EXPECT_GT(200 * (factors.rows + 1), height);
    const std::vector<uint8_t> big = host::blow_up(frame, factors);
    const int big_width = 320 * factors.columns, big_height = 200 * factors.rows;
    ASSERT_EQ(big.size(), static_cast<size_t>(big_width) * big_height * 3);
    for (int y = 0; y < big_height; ++y) {
      for (int x = 0; x < big_width; ++x) {
        const uint8_t* p = &big[(static_cast<size_t>(y) * big_width + x) * 3];
        const auto& expected = frame.palette[frame.pixels[(y / factors.rows) * 320 + x / factors.columns]];
        ASSERT_TRUE(std::equal(p, p + 3, expected.begin())) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(host::sharp_factors(200, 100), (host::PixelFactors{1, 1}));  // shrinking: no blow-up
  EXPECT_EQ(host::sharp_factors(320, 200), (host::PixelFactors{1, 1}));
  // Between once and twice the PC's size: 2, filtered down.
  EXPECT_EQ(host::sharp_factors(400, 300), (host::PixelFactors{2, 2}));
  EXPECT_EQ(host::sharp_factors(639, 240), (host::PixelFactors{2, 2}));
}

// Along one row of the striped picture: the lengths of the runs of pure black or white screen pixels,
// and of blended (grey) ones, leaving out the runs at the picture's two ends.
struct Edges {
  std::set<int> pure_runs, blended_runs;
};

Edges edges_along_row(const std::vector<uint8_t>& rgb, int width, int row) {
  std::vector<std::pair<bool, int>> runs;  // pure?, length
  int previous = -1;
  for (int x = 0; x < width; ++x) {
    const uint8_t value = rgb[(static_cast<size_t>(row) * width + x) * 3];
    const bool pure = value == 0 || value == 255;
    // A run goes on with the same pure colour, or with any blend after a blend.
    const bool goes_on = x > 0 && (pure ? value == previous : previous > 0 && previous < 255);
    if (goes_on) ++runs.back().second;
    else runs.push_back({pure, 1});
    previous = value;
  }
  Edges edges;
  for (size_t i = 1; i + 1 < runs.size(); ++i) (runs[i].first ? edges.pure_runs : edges.blended_runs).insert(runs[i].second);
  return edges;
}

TEST(SharpScaling, EdgesStayCrispAndEveryPixelLooksTheSameSize) {
  const pc::Frame frame = striped_frame();
  struct Case {
    int width, height;
    bool blended;  // a size that is not a whole multiple is filtered at the edges
  };
  for (const Case& c : {Case{800, 600, true}, Case{1000, 750, true}, Case{1440, 1080, true}, Case{1280, 960, false},
                        Case{500, 375, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<uint8_t> rgb = host::scale_picture(frame, Scaling::kSharp, c.width, c.height);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(c.width) * c.height * 3);
    const Edges edges = edges_along_row(rgb, c.width, c.height / 2);
    // The filter stretches the blown-up picture by less than 2, so the ramp between two PC pixels is
    // at most 2 screen pixels wide, and each PC pixel keeps all but one of its whole factor pure
    // (a linear filter of the 320 columns themselves leaves hardly any pixel pure); the pure runs are
    // all within a pixel of each other.
    EXPECT_LE(edges.blended_runs.empty() ? 0 : *edges.blended_runs.rbegin(), 2);
    EXPECT_EQ(!edges.blended_runs.empty(), c.blended);
    ASSERT_FALSE(edges.pure_runs.empty());
    EXPECT_LE(*edges.pure_runs.rbegin() - *edges.pure_runs.begin(), 1);
    EXPECT_GE(*edges.pure_runs.begin(), c.width / 320 - 1);
  }
}

// Below twice the PC's size the edges stay one screen pixel wide, where a plain linear filter of the
// 320 columns would blend nearly every pixel.
TEST(SharpScaling, StaysSharpBelowTwiceThePcsSize) {
  const pc::Frame frame = striped_frame();
  for (const auto& [width, height] : {std::pair{400, 300}, std::pair{500, 375}, std::pair{600, 450}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const std::vector<uint8_t> rgb = host::scale_picture(frame, Scaling::kSharp, width, height);
    int blended = 0;
    for (int x = 0; x < width; ++x) {
      const uint8_t value = rgb[(static_cast<size_t>(height / 2) * width + x) * 3];
      blended += value != 0 && value != 255;
    }
    // Each of the 319 edges between columns blends at most one screen pixel (a plain linear filter of
    // the 320 columns blends all but one or two of them).
    EXPECT_LE(blended, 319);
  }
}

TEST(NearestScaling, EachScreenPixelTakesTheSourcePixelUnderItsCentre) {
  const pc::Frame frame = position_frame();
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1333, 1000}, std::pair{400, 300}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const std::vector<uint8_t> rgb = host::scale_picture(frame, Scaling::kNearest, width, height);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(width) * height * 3);
    std::map<int, int> width_of_column;  // source column -> screen columns showing it
    for (int y = 0; y < height; ++y) {
      const int row = static_cast<int>((y + 0.5) * 200.0 / height);
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        const int column = static_cast<int>((x + 0.5) * 320.0 / width);
        ASSERT_EQ(p[0], (column + 3 * row) % 256) << x << "," << y;
        ASSERT_EQ(p[1], 255 - p[0]);
        if (y == 0) ++width_of_column[column];
      }
    }
    EXPECT_EQ(width_of_column.size(), 320u);
    std::set<int> widths;
    for (const auto& [column, count] : width_of_column) widths.insert(count);
    EXPECT_LE(*widths.rbegin() - *widths.begin(), 1) << "pixel widths differ by more than one column";
  }
}

TEST(IntegerScaling, WholeBlocksOfTheFactorsAndNothingBlended) {
  const pc::Frame frame = position_frame();
  for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{1920, 1080}, std::pair{800, 600}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const PictureRect rect = host::picture_rect(Scaling::kInteger, width, height);
    EXPECT_EQ(host::scale_picture(frame, Scaling::kInteger, rect.width, rect.height),
              host::blow_up(frame, host::integer_factors(width, height)));
  }
}

}  // namespace
