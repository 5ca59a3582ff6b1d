// Picture helpers: a file is read whole and checked before the system's loaders (ScrLoadPcx,
// ScrLoadFile) or ScrPutBlock touch the draw page, and a page is saved from what ScrGetBlock copies
// out of it, in the DAC's colours.
#include "helpers/pictures.h"

#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "helpers/files.h"
#include "helpers/palettes.h"
#include "helpers/png_frame.h"
#include "helpers/sprites.h"
#include "helpers/reused_text.h"
#include "platform/vga_mode.h"
#include "platform/vga_dac.h"
#include "runtime/program.h"
#include "services/pal.h"
#include "services/screen_file.h"
#include "support/english.h"
#include "support/png.h"
#include "video/blocks.h"
#include "video/scr.h"

namespace lib {

namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;
constexpr size_t kPixels = pc::kScreenPixels;
constexpr size_t kRawScreenBytes = kPaletteBytes + 4 * kPageBytes;
constexpr size_t kPcxHeaderBytes = 128;
constexpr uint8_t kPcxMaker = 0x0A, kPcxVersion = 5, kPcxRunLength = 1, kPaletteMarker = 0x0C;
constexpr uint8_t kRunFlags = 0xC0, kLongestRun = 0x3F;

uint16_t word_at(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Where ScrLoadPcx will take the palette marker from: just after the run-length stream of the picture's
// 64,000 pixels (a run that passes the last pixel still has its value byte read). None when the file
// ends first.
std::optional<size_t> pcx_pixels_end(std::span<const uint8_t> bytes) {
  size_t at = kPcxHeaderBytes;
  for (size_t pixel = 0; pixel < kPixels;) {
    if (at >= bytes.size()) return std::nullopt;
    const uint8_t b = bytes[at++];
    size_t count = 1;
    if ((b & kRunFlags) == kRunFlags) {
      count = b & kLongestRun;
      if (at++ >= bytes.size()) return std::nullopt;
    }
    pixel += count;
  }
  return at;
}

// Why the bytes are not a PCX picture that ScrLoadPcx loads as it is; none when they are one.
std::optional<std::string> pcx_problem(std::span<const uint8_t> bytes) {
  if (bytes.size() < kPcxHeaderBytes) return "is too short to be a PCX picture";
  if (bytes[0] != kPcxMaker || bytes[2] != kPcxRunLength) return "is not a run-length PCX picture";
  const int width = word_at(bytes, 8) - word_at(bytes, 4) + 1, height = word_at(bytes, 10) - word_at(bytes, 6) + 1;
  if (bytes[3] != 8 || bytes[65] != 1 || width != kWidth || height != kHeight) {
    return "is a PCX picture of " + std::to_string(width) + " by " + std::to_string(height) + " pixels, " +
           std::to_string(bytes[3]) + " bits in " + support::counted(bytes[65], "plane") +
           "; only pictures of 320 by 200 pixels of 8 bits in one plane are loaded";
  }
  if (word_at(bytes, 66) != kWidth) {
    return "has lines of " + std::to_string(word_at(bytes, 66)) + " bytes; the loader takes lines of 320";
  }
  const std::optional<size_t> end = pcx_pixels_end(bytes);
  if (!end) return "is cut short: it ends inside its pixels";
  if (*end + 1 + kPaletteBytes > bytes.size() || bytes[*end] != kPaletteMarker) {
    return "has no 256-colour palette right after its pixels";
  }
  return std::nullopt;
}

bool named_pcx(std::string_view name) {
  if (name.size() < 4) return false;
  std::string extension(name.substr(name.size() - 4));
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".PCX";
}

support::PngImage screen_png(std::string_view name, std::span<const uint8_t> bytes) {
  const support::PngImage image = support::decode_png(bytes, std::string(name));
  if (!image.indexed) throw korvath::Error(std::string(name), "is a PNG without a palette; only indexed pictures are loaded");
  if (image.width != kWidth || image.height != kHeight) {
    throw korvath::Error(std::string(name), "is " + std::to_string(image.width) + " by " +
                                                std::to_string(image.height) + " pixels; a screen is 320 by 200");
  }
  return image;
}

// The helpers' block of a whole page's pixels, row by row, as ScrGetBlock and ScrPutBlock take them.
pc::FarBuffer page_block() {
  Program& p = program();
  if (!p.helpers.page_copy) {
    const auto block = p.machine.far_heap().allocate_zeroed(kPixels);
    if (!block) throw korvath::Error("the far heap has no room for a page of pixels");
    p.helpers.page_copy = *block;
  }
  return *p.helpers.page_copy;
}

void put_png_on_draw_page(const support::PngImage& image) {
  const pc::FarBuffer block = page_block();
  Palette palette{};
  for (size_t i = 0; i < image.palette.size() && i < palette.size(); ++i) {
    const support::Rgb& c = image.palette[i];
    palette[i] = {static_cast<uint8_t>(c[0] >> 2), static_cast<uint8_t>(c[1] >> 2), static_cast<uint8_t>(c[2] >> 2)};
  }
  set_palette(0, palette);
  machine().memory().write_block(block, image.pixels);
  ScrPutBlock(0, 0, block, kWidth, kHeight);
}

std::vector<uint8_t> page_pixels(PageNumber page) {
  const PageNumber draw_page = ScrGetDrawPage();
  const pc::FarBuffer block = page_block();
  ScrSetDrawPage(page);
  ScrGetBlock(0, 0, kWidth - 1, kHeight - 1, block);
  ScrSetDrawPage(draw_page);
  std::vector<uint8_t> pixels(kPixels);
  machine().memory().read_block(block, pixels);
  return pixels;
}

std::vector<support::Rgb> dac_colours() {
  std::vector<support::Rgb> colours;
  for (const DacColour& c : read_dac()) {
    colours.push_back({pc::dac_to_8bit(c.red), pc::dac_to_8bit(c.green), pc::dac_to_8bit(c.blue)});
  }
  return colours;
}

void put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A ZSoft PCX picture, version 5: the header, each row run-length encoded on its own, then the marker and
// the palette in 8-bit levels (ScrLoadPcx keeps the top six bits, which give the DAC's level back).
std::vector<uint8_t> encode_pcx(const std::vector<uint8_t>& pixels, const std::vector<support::Rgb>& colours) {
  std::vector<uint8_t> out(kPcxHeaderBytes, 0);
  out[0] = kPcxMaker;
  out[1] = kPcxVersion;
  out[2] = kPcxRunLength;
  out[3] = 8;
  put16(out, 8, kWidth - 1);
  put16(out, 10, kHeight - 1);
  put16(out, 12, kWidth);   // resolution, in the screen's pixels
  put16(out, 14, kHeight);
  out[65] = 1;
  put16(out, 66, kWidth);   // bytes a line
  put16(out, 68, 1);        // a colour palette
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = pixels.data() + static_cast<size_t>(y) * kWidth;
    for (int x = 0; x < kWidth;) {
      int run = 1;
      while (x + run < kWidth && run < kLongestRun && row[x + run] == row[x]) ++run;
      if (run > 1 || (row[x] & kRunFlags) == kRunFlags) out.push_back(static_cast<uint8_t>(kRunFlags | run));
      out.push_back(row[x]);
      x += run;
    }
  }
  out.push_back(kPaletteMarker);
  for (const support::Rgb& c : colours) out.insert(out.end(), c.begin(), c.end());
  return out;
}

}  // namespace

PictureFormat check_picture(std::string_view name, std::span<const uint8_t> bytes) {
  if (support::has_png_signature(bytes)) {
    screen_png(name, bytes);
    return PictureFormat::kPng;
  }
  const bool raw_size = bytes.size() == kRawScreenBytes;
  if ((!bytes.empty() && bytes[0] == kPcxMaker) || named_pcx(name)) {
    const std::optional<std::string> problem = pcx_problem(bytes);
    if (!problem) return PictureFormat::kPcx;
    if (!raw_size || named_pcx(name)) throw korvath::Error(std::string(name), *problem);
  }
  if (raw_size) return PictureFormat::kRawScreen;
  throw korvath::Error(std::string(name), "is neither a PCX picture, nor a raw screen file (" +
                                              std::to_string(kRawScreenBytes) + " bytes; it has " +
                                              std::to_string(bytes.size()) + "), nor a PNG picture");
}

PictureFormat load_picture(std::string_view name) {
  const std::vector<uint8_t> bytes = read_file(name);
  const PictureFormat format = check_picture(name, bytes);
  set_up_palettes();
  if (format == PictureFormat::kPng) {
    put_png_on_draw_page(screen_png(name, bytes));
    return format;
  }
  // The file is the one just checked: the program runs alone on its PC, so nothing changes it between.
  std::string with_zero(name);
  with_zero.push_back('\0');
  if (format == PictureFormat::kPcx) {
    ScrLoadPcx(reused_text_arg(with_zero));
  } else {
    ScrLoadFile(reused_text_arg(with_zero));
  }
  return format;
}

void save_pcx(std::string_view name, PageNumber page) { write_file(name, encode_pcx(page_pixels(page), dac_colours())); }

void save_png(std::string_view name, PageNumber page) {
  write_file(name, support::encode_png_indexed(kWidth, kHeight, page_pixels(page), dac_colours()));
}

uint16_t load_sprite_pictures(uint16_t set, std::span<const FramePicture> frames) {
  std::vector<FrameImage> images;
  for (const FramePicture& frame : frames) {
    const std::vector<uint8_t> bytes = read_file(frame.name);
    images.push_back(frame_from_png(support::decode_png(bytes, frame.name), frame.name, frame.x_offset, frame.y_offset));
  }
  return make_sprite_set(set, images);
}

}  // namespace lib
