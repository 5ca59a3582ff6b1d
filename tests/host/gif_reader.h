// Reading a GIF back with libgif, for the tests: its images, their colour tables and delays.
#pragma once
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host_test {

using Colour = std::array<uint8_t, 3>;

struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height indices
  std::vector<Colour> colours;  // its local colour table; empty: the file's
  int delay = -1;
  int disposal = -1;
  int transparent = NO_TRANSPARENT_COLOR;
};

struct GifContents {
  int width = 0, height = 0;
  bool global_map = false;
  std::vector<Colour> global_colours;
  bool loops = false;
  std::vector<GifImage> images;
};

inline GifContents read_gif(const std::filesystem::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) throw std::runtime_error("cannot open " + path.string());
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    throw std::runtime_error("cannot read " + path.string());
  }
  GifContents contents;
  contents.width = gif->SWidth;
  contents.height = gif->SHeight;
  contents.global_map = gif->SColorMap != nullptr;
  for (int c = 0; contents.global_map && c < gif->SColorMap->ColorCount; ++c) {
    const GifColorType& colour = gif->SColorMap->Colors[c];
    contents.global_colours.push_back({colour.Red, colour.Green, colour.Blue});
  }
  // libgif files the extensions before an image with that image.
  if (gif->ImageCount > 0) {
    const SavedImage& first = gif->SavedImages[0];
    for (int e = 0; e + 1 < first.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = first.ExtensionBlocks[e];
      const ExtensionBlock& next = first.ExtensionBlocks[e + 1];
      contents.loops |= block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                        std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
                        next.ByteCount == 3 && next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    GifImage image;
    image.left = saved.ImageDesc.Left;
    image.top = saved.ImageDesc.Top;
    image.width = saved.ImageDesc.Width;
    image.height = saved.ImageDesc.Height;
    const size_t size = static_cast<size_t>(saved.ImageDesc.Width) * saved.ImageDesc.Height;
    image.pixels.assign(saved.RasterBits, saved.RasterBits + size);
    if (saved.ImageDesc.ColorMap) {
      for (int c = 0; c < saved.ImageDesc.ColorMap->ColorCount; ++c) {
        const GifColorType& colour = saved.ImageDesc.ColorMap->Colors[c];
        image.colours.push_back({colour.Red, colour.Green, colour.Blue});
      }
    }
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      image.delay = control.DelayTime;
      image.disposal = control.DisposalMode;
      image.transparent = control.TransparentColor;
    }
    contents.images.push_back(std::move(image));
  }
  DGifCloseFile(gif, &error);
  return contents;
}

// What the GIF shows after each of its images, as RGB, with that image's delay: each image drawn over
// what was there, its transparent pixels leaving it as it was; after its time an image's rectangle is
// left as drawn (no disposal), cleared (background) or put back as it was before it (previous).
struct ShownPicture {
  std::vector<uint8_t> rgb;
  int delay = 0;
};

inline std::vector<ShownPicture> coalesce(const GifContents& gif) {
  std::vector<ShownPicture> shown;
  std::vector<uint8_t> canvas(static_cast<size_t>(gif.width) * gif.height * 3, 0);
  auto at = [&](int x, int y) { return canvas.begin() + (static_cast<ptrdiff_t>(y) * gif.width + x) * 3; };
  for (const GifImage& image : gif.images) {
    const std::vector<uint8_t> before = canvas;
    const std::vector<Colour>& colours = image.colours.empty() ? gif.global_colours : image.colours;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t index = image.pixels[static_cast<size_t>(y) * image.width + x];
        const int cx = image.left + x, cy = image.top + y;
        if (index == image.transparent || cx >= gif.width || cy >= gif.height) continue;
        const Colour colour = index < colours.size() ? colours[index] : Colour{};
        std::copy(colour.begin(), colour.end(), at(cx, cy));
      }
    }
    shown.push_back({canvas, image.delay});
    if (image.disposal == DISPOSE_BACKGROUND || image.disposal == DISPOSE_PREVIOUS) {
      for (int y = image.top; y < std::min(gif.height, image.top + image.height); ++y) {
        for (int x = image.left; x < std::min(gif.width, image.left + image.width); ++x) {
          const auto old = before.begin() + (at(x, y) - canvas.begin());
          if (image.disposal == DISPOSE_PREVIOUS) {
            std::copy(old, old + 3, at(x, y));
          } else {
            std::fill(at(x, y), at(x, y) + 3, 0);
          }
        }
      }
    }
  }
  return shown;
}

// The pictures the GIF shows, as RGB, with images that look alike one after another taken as one.
inline std::vector<std::vector<uint8_t>> distinct_pictures(const GifContents& gif) {
  std::vector<std::vector<uint8_t>> pictures;
  for (ShownPicture& picture : coalesce(gif)) {
    if (pictures.empty() || pictures.back() != picture.rgb) pictures.push_back(std::move(picture.rgb));
  }
  return pictures;
}

}  // namespace host_test
