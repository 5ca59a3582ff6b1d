// Reading a GIF back with libgif, for the tests: its images, their colour tables and delays.
#pragma once
#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host_test {

struct GifImage {
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 3>> colours;
  int delay = -1;
  int disposal = -1;
};

struct GifContents {
  int width = 0, height = 0;
  bool global_map = false;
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
    }
    contents.images.push_back(std::move(image));
  }
  DGifCloseFile(gif, &error);
  return contents;
}

// The pictures the GIF shows, as RGB, with images that look alike one after another taken as one.
inline std::vector<std::vector<uint8_t>> distinct_pictures(const GifContents& gif) {
  std::vector<std::vector<uint8_t>> pictures;
  for (const GifImage& image : gif.images) {
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (const uint8_t index : image.pixels) {
      const auto colour = index < image.colours.size() ? image.colours[index] : std::array<uint8_t, 3>{};
      rgb.insert(rgb.end(), colour.begin(), colour.end());
    }
    if (pictures.empty() || pictures.back() != rgb) pictures.push_back(std::move(rgb));
  }
  return pictures;
}

}  // namespace host_test
