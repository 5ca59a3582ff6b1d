// PNG input: any bytes as the picture mcstool turns into a frame file, a palette file or a screen
// file. Each either writes its output or refuses with a korvath::Error (mcstool's own ToolError, or our
// picture and frame helpers' error naming the file), and a refused conversion leaves the output that was
// there before. The reader's pictures are checked against libpng's own full decode of the same bytes
// (png_read_image, which takes an interlaced picture's passes itself): the same pictures taken and
// refused, and for each taken one the same size, kind, pixels and palette.
#include <png.h>

#include "fuzz/fuzz_support.h"
#include "support/error.h"
#include "support/png.h"
#include "tools/mcstool/commands.h"

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kOldOutput = {'o', 'l', 'd'};

std::vector<uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

template <typename Command>
void convert(const fs::path& output, Command command) {
  fuzzing::write_host_file(output, kOldOutput);
  try {
    command();
  } catch (const korvath::Error&) {
    fuzzing::check(read_all(output) == kOldOutput, "a refused conversion changed its output file");
  }
}

// A picture as one list of bytes, so that two readings compare at once: 1, width and height (4 bytes
// each), 1 for an indexed picture, its pixels (indices, or RGBA), then its palette and the palette's
// alpha; a refused picture is a lone 0.
std::vector<uint8_t> outcome(const support::PngImage& image) {
  std::vector<uint8_t> bytes{1};
  for (const uint32_t v : {uint32_t(image.width), uint32_t(image.height)}) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  bytes.push_back(image.indexed);
  bytes.insert(bytes.end(), image.pixels.begin(), image.pixels.end());
  for (const support::Rgb& c : image.palette) bytes.insert(bytes.end(), c.begin(), c.end());
  bytes.insert(bytes.end(), image.alpha.begin(), image.alpha.end());
  return bytes;
}

struct Unreadable {};
[[noreturn]] void on_libpng_error(png_structp, png_const_charp) { throw Unreadable{}; }
void on_libpng_warning(png_structp, png_const_charp) {}

struct Source {
  const uint8_t* data;
  size_t size, at = 0;
};
void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->size - source->at) throw Unreadable{};
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

// libpng's full decode, asked for what the reader hands out: indices one to a byte, or 8-bit RGBA with
// grey widened, small samples expanded, transparency as alpha and 16-bit samples rounded.
support::PngImage libpng_decode(const uint8_t* data, size_t size) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_libpng_error, on_libpng_warning);
  png_infop info = png_create_info_struct(png);
  struct Guard {
    png_structp& p;
    png_infop& i;
    ~Guard() { png_destroy_read_struct(&p, &i, nullptr); }
  } guard{png, info};
  Source source{data, size};
  png_set_read_fn(png, &source, read_from_memory);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);  // none of them is pixels
  png_read_info(png, info);
  support::PngImage image;
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  if (uint64_t(image.width) * uint64_t(image.height) > support::kMaxPngPixels) throw Unreadable{};
  const int type = png_get_color_type(png, info);
  image.indexed = type == PNG_COLOR_TYPE_PALETTE;
  png_set_scale_16(png);
  if (image.indexed) {
    png_set_packing(png);
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    png_bytep trns = nullptr;
    int trns_count = 0;
    png_get_tRNS(png, info, &trns, &trns_count, nullptr);
    for (int i = 0; i < count; ++i) {
      image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
      image.alpha.push_back(trns && i < trns_count ? trns[i] : 255);
    }
  } else {
    png_set_expand(png);
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = png_get_rowbytes(png, info);
  const int channels = png_get_channels(png, info);
  std::vector<uint8_t> decoded(stride * size_t(image.height));
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.height; ++y) rows.push_back(decoded.data() + size_t(y) * stride);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  if (image.indexed || channels == 4) {
    image.pixels = std::move(decoded);
    return image;
  }
  for (size_t i = 0; i + 2 < decoded.size(); i += 3) {
    image.pixels.insert(image.pixels.end(), {decoded[i], decoded[i + 1], decoded[i + 2], 255});
  }
  return image;
}

std::vector<uint8_t> outcome_of_libpng(const uint8_t* data, size_t size) {
  if (!support::has_png_signature({data, size})) return {0};
  try {
    return outcome(libpng_decode(data, size));
  } catch (const Unreadable&) {
    return {0};
  }
}

std::vector<uint8_t> outcome_of_reader(const fs::path& png) {
  try {
    return outcome(support::read_png(png));
  } catch (const support::PngError&) {
    return {0};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& dir = fuzzing::work_directory();
  const fs::path png = dir / "input.png";
  fuzzing::write_host_file(png, {data, size});
  fuzzing::check_agrees(outcome_of_reader(png), outcome_of_libpng(data, size), "the picture read");
  convert(dir / "OUT.MCS", [&] { tools::command_from_png({png}, dir / "OUT.MCS", {{3, -4}}); });
  convert(dir / "OUT.MCC", [&] { tools::command_palette(png, dir / "OUT.MCC"); });
  convert(dir / "OUT.SCR", [&] { tools::command_screen(png, dir / "OUT.SCR"); });
  return 0;
}
