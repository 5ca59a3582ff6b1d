// PNG files of any colour type, bit depth and interlace, written straight through libpng from samples
// a test gives, so that a reader's test compares what it decoded with what was written.
#pragma once
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "support/png.h"

struct PngSample {
  int colour_type = PNG_COLOR_TYPE_PALETTE;
  int bit_depth = 8;
  bool interlaced = false;
  int width = 0, height = 0;
  std::vector<uint16_t> samples;           // each pixel's channels in file order, each below 2^bit_depth
  std::vector<support::Rgb> palette;       // palette pictures only
  std::vector<uint8_t> palette_alpha;      // their tRNS entries, if any
  std::optional<png_color_16> transparent;  // grey or RGB pictures: the one colour their tRNS makes clear

  int channels() const { return png_channels_of(colour_type); }
  static int png_channels_of(int type) {
    switch (type) {
      case PNG_COLOR_TYPE_GRAY: case PNG_COLOR_TYPE_PALETTE: return 1;
      case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
      case PNG_COLOR_TYPE_RGB: return 3;
      default: return 4;
    }
  }
};

// Rows packed as the file holds them: samples below 8 bits several to a byte from the top bit down,
// 16-bit samples high byte first.
inline std::vector<std::vector<png_byte>> png_sample_rows(const PngSample& s) {
  std::vector<std::vector<png_byte>> rows;
  const size_t per_row = static_cast<size_t>(s.width) * s.channels();
  for (int y = 0; y < s.height; ++y) {
    std::vector<png_byte> row((per_row * s.bit_depth + 7) / 8);
    for (size_t i = 0; i < per_row; ++i) {
      const uint16_t v = s.samples[y * per_row + i];
      if (s.bit_depth == 16) {
        row[2 * i] = static_cast<png_byte>(v >> 8);
        row[2 * i + 1] = static_cast<png_byte>(v & 0xFF);
      } else if (s.bit_depth == 8) {
        row[i] = static_cast<png_byte>(v);
      } else {
        const size_t bit = i * s.bit_depth;
        row[bit / 8] |= static_cast<png_byte>(v << (8 - s.bit_depth - bit % 8));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

inline void write_sample_png(const std::filesystem::path& path, const PngSample& s) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("libpng could not write " + path.string());
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.colour_type,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  for (const support::Rgb& c : s.palette) colours.push_back({c[0], c[1], c[2]});
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!s.palette_alpha.empty()) {
    png_set_tRNS(png, info, s.palette_alpha.data(), static_cast<int>(s.palette_alpha.size()), nullptr);
  }
  if (s.transparent) {
    png_color_16 key = *s.transparent;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  std::vector<std::vector<png_byte>> rows = png_sample_rows(s);
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_info(png, info);
  png_write_image(png, pointers.data());  // all seven passes of an interlaced picture
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}
