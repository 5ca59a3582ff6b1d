// The picture's layout and scaling, done on the CPU so that a screenshot of the window is exactly what
// it shows.
#include "host/picture_scaling.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr int kColumns = pc::kScreenWidth, kRows = pc::kScreenHeight;
// Integer factors whose shape is this near 4:3 (as a logarithm of the ratio) count as 4:3: 4 by 5 is
// 4% wide of it, and gives a far larger picture than the exact 5 by 6 where 5 by 6 does not fit.
constexpr double kIntegerShapeTolerance = 0.06;

int width_for_rows(int rows) { return (kRows * rows * 4 + 1) / 3; }

PictureRect centred(int width, int height, int drawable_width, int drawable_height) {
  return {(drawable_width - width) / 2, (drawable_height - height) / 2, width, height};
}

// One output pixel of a linear filter: the input pixel at or before its centre, and the share (of 256)
// of the one after it.
struct Tap {
  int first = 0;
  int next_share = 0;
};

// Output and input pixels' centres line up: output x sits at input (x + 0.5) * in / out - 0.5.
std::vector<Tap> linear_taps(int in, int out) {
  std::vector<Tap> taps(static_cast<size_t>(out));
  for (int x = 0; x < out; ++x) {
    const int64_t numerator = (2 * int64_t{x} + 1) * in - out;  // over 2 * out
    Tap& tap = taps[x];
    if (numerator > 0) {
      tap.first = static_cast<int>(numerator / (2 * int64_t{out}));
      tap.next_share = static_cast<int>((numerator % (2 * int64_t{out}) * 256 + out) / (2 * int64_t{out}));
    }
    if (tap.first >= in - 1) tap = {in - 1, 0};
  }
  return taps;
}

// Rows of the input come in runs of `identical_rows` equal rows (a blown-up picture), so each run is
// filtered across once. Across, a pixel keeps 256 times its value; down, the two rows are weighed and
// rounded back to bytes.
std::vector<uint8_t> linear_resize(const std::vector<uint8_t>& rgb, int in_width, int in_height, int identical_rows,
                                   int width, int height) {
  const std::vector<Tap> columns = linear_taps(in_width, width), rows = linear_taps(in_height, height);
  const size_t out_row_bytes = static_cast<size_t>(width) * 3;
  struct FilteredRow {
    int run = -1;
    std::vector<uint16_t> values;
  };
  FilteredRow cache[2] = {{-1, std::vector<uint16_t>(out_row_bytes)}, {-1, std::vector<uint16_t>(out_row_bytes)}};
  int next_victim = 0;
  auto filtered = [&](int in_row) -> const uint16_t* {
    const int run = in_row / identical_rows;
    for (const FilteredRow& row : cache) {
      if (row.run == run) return row.values.data();
    }
    FilteredRow& row = cache[next_victim];
    next_victim ^= 1;
    row.run = run;
    const uint8_t* in = rgb.data() + static_cast<size_t>(in_row) * in_width * 3;
    uint16_t* out = row.values.data();
    for (const Tap& column : columns) {
      const uint8_t* left = in + static_cast<size_t>(column.first) * 3;
      const uint8_t* right = column.next_share ? left + 3 : left;
      const int across = column.next_share, back = 256 - across;
      for (int channel = 0; channel < 3; ++channel) {
        *out++ = static_cast<uint16_t>(left[channel] * back + right[channel] * across);
      }
    }
    return row.values.data();
  };
  std::vector<uint8_t> out(out_row_bytes * height);
  uint8_t* next = out.data();
  for (const Tap& row : rows) {
    const uint16_t* upper = filtered(row.first);
    if (row.next_share == 0) {
      for (size_t i = 0; i < out_row_bytes; ++i) *next++ = static_cast<uint8_t>((upper[i] + 128) >> 8);
      continue;
    }
    const uint16_t* lower = filtered(row.first + 1);
    const uint32_t down = static_cast<uint32_t>(row.next_share), up = 256 - down;
    for (size_t i = 0; i < out_row_bytes; ++i) *next++ = static_cast<uint8_t>((upper[i] * up + lower[i] * down + 32768) >> 16);
  }
  return out;
}

// Each output pixel takes the source pixel under its centre.
std::vector<uint8_t> nearest_picture(const pc::Frame& frame, int width, int height) {
  std::vector<int> source_column(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    source_column[x] = static_cast<int>((2 * int64_t{x} + 1) * kColumns / (2 * int64_t{width}));
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  uint8_t* out = rgb.data();
  for (int y = 0; y < height; ++y) {
    const int source_row = static_cast<int>((2 * int64_t{y} + 1) * kRows / (2 * int64_t{height}));
    const uint8_t* row = frame.pixels.data() + source_row * kColumns;
    for (int x = 0; x < width; ++x) out = std::copy_n(frame.palette[row[source_column[x]]].begin(), 3, out);
  }
  return rgb;
}

}  // namespace

std::optional<Scaling> scaling_named(std::string_view name) {
  for (const Scaling scaling : {Scaling::kSharp, Scaling::kInteger, Scaling::kNearest}) {
    if (name == scaling_name(scaling)) return scaling;
  }
  return std::nullopt;
}

const char* scaling_name(Scaling scaling) {
  switch (scaling) {
    case Scaling::kSharp: return "sharp";
    case Scaling::kInteger: return "integer";
    case Scaling::kNearest: return "nearest";
  }
  return "sharp";
}

PictureRect aspect_rect(int drawable_width, int drawable_height) {
  const int width = std::max(1, drawable_width), height = std::max(1, drawable_height);
  if (int64_t{width} * 3 <= int64_t{height} * 4) {
    return centred(width, std::max(1, (width * 3 + 2) / 4), drawable_width, drawable_height);
  }
  return centred(std::max(1, (height * 4 + 1) / 3), height, drawable_width, drawable_height);
}

PixelFactors integer_factors(int drawable_width, int drawable_height) {
  const int most_columns = std::max(1, drawable_width / kColumns), most_rows = std::max(1, drawable_height / kRows);
  struct Candidate {
    PixelFactors factors;
    double shape_error;
    int64_t area;
  };
  std::vector<Candidate> candidates;
  double nearest_shape = 1e9;
  for (int columns = 1; columns <= most_columns; ++columns) {
    for (int rows = 1; rows <= most_rows; ++rows) {
      // A source pixel 1.2 times as tall as wide is exactly 4:3.
      const double error = std::abs(std::log(1.2 * columns / rows));
      candidates.push_back({{columns, rows}, error, int64_t{columns} * rows});
      nearest_shape = std::min(nearest_shape, error);
    }
  }
  const double tolerance = std::max(kIntegerShapeTolerance, nearest_shape + 1e-9);
  const Candidate* best = nullptr;
  for (const Candidate& candidate : candidates) {
    if (candidate.shape_error > tolerance) continue;
    if (!best || candidate.area > best->area ||
        (candidate.area == best->area && candidate.shape_error < best->shape_error)) {
      best = &candidate;
    }
  }
  return best->factors;
}

namespace {
// Below twice the PC's size a factor of 1 would leave the whole stretch to the filter, which then
// blends every edge over two screen pixels; blowing up by 2 and filtering down keeps each edge to one.
int sharp_factor(int picture, int source) {
  if (picture > source && picture < 2 * source) return 2;
  return std::max(1, picture / source);
}
}  // namespace

PixelFactors sharp_factors(int picture_width, int picture_height) {
  return {sharp_factor(picture_width, kColumns), sharp_factor(picture_height, kRows)};
}

PictureRect picture_rect(Scaling scaling, int drawable_width, int drawable_height) {
  // Too small a window for even one screen pixel a source pixel: the integer mode shrinks as nearest does.
  if (scaling == Scaling::kInteger && drawable_width >= kColumns && drawable_height >= kRows) {
    const PixelFactors factors = integer_factors(drawable_width, drawable_height);
    return centred(kColumns * factors.columns, kRows * factors.rows, drawable_width, drawable_height);
  }
  return aspect_rect(drawable_width, drawable_height);
}

PictureRect scaled_window(int scale) { return {0, 0, width_for_rows(scale), kRows * scale}; }

int largest_scale(int usable_width, int usable_height) {
  int scale = 1;
  while (scaled_window(scale + 1).width <= usable_width && scaled_window(scale + 1).height <= usable_height) ++scale;
  return scale;
}

std::vector<uint8_t> blow_up(const pc::Frame& frame, PixelFactors factors) {
  const int width = kColumns * factors.columns;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * kRows * factors.rows * 3);
  uint8_t* out = rgb.data();
  for (int y = 0; y < kRows; ++y) {
    const uint8_t* first_copy = out;
    for (int x = 0; x < kColumns; ++x) {
      const auto& colour = frame.palette[frame.pixels[y * kColumns + x]];
      for (int i = 0; i < factors.columns; ++i) out = std::copy_n(colour.begin(), 3, out);
    }
    for (int copy = 1; copy < factors.rows; ++copy) out = std::copy_n(first_copy, width * 3, out);
  }
  return rgb;
}

std::vector<uint8_t> scale_picture(const pc::Frame& frame, Scaling scaling, int width, int height) {
  if (scaling != Scaling::kSharp) return nearest_picture(frame, width, height);
  const PixelFactors factors = sharp_factors(width, height);
  return linear_resize(blow_up(frame, factors), kColumns * factors.columns, kRows * factors.rows, factors.rows, width,
                       height);
}

}  // namespace host
