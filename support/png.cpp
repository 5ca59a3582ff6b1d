// PNG reading and writing through libpng.
#include "support/png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace support {

constexpr size_t kSignatureBytes = 8;
// Far more than a picture of kMaxPngPixels takes, even stored without compression.
constexpr uint64_t kMaxPngFileBytes = uint64_t{256} << 20;

bool has_png_signature(std::span<const uint8_t> bytes) {
  return bytes.size() >= kSignatureBytes && png_sig_cmp(bytes.data(), 0, kSignatureBytes) == 0;
}

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// What libpng reports, before the reader adds the file's name.
class LibpngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void on_error(png_structp, png_const_charp message) { throw LibpngError(message); }
void on_warning(png_structp, png_const_charp) {}

// libpng's own words are terse; the commonest ones said plainly, the original kept in brackets.
std::string explain_libpng(const std::string& message) {
  struct Plain {
    const char* libpng;
    const char* plain;
  };
  static constexpr Plain kPlain[] = {
      {"Read Error", "the file ends before its picture does"},
      {"Not enough image data", "the picture data ends before its last row"},
      {"Too much image data", "the picture data runs on past its last row"},
      {"IEND: out of place", "its closing chunk comes before the picture data"},
      {"CRC error", "a chunk is damaged (its checksum does not match)"},
      {"Write Error", "the data could not be written (is the disk full?)"},
  };
  for (const Plain& p : kPlain) {
    if (message.find(p.libpng) != std::string::npos) return std::string(p.plain) + " (libpng: " + message + ")";
  }
  return "libpng: " + message;
}

// Encodes into memory, so that a file is written only once the whole picture is encoded.
class Writer {
 public:
  Writer() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    info_ = png_create_info_struct(png_);
    png_set_write_fn(png_, &bytes_, append, nullptr);
  }
  ~Writer() { png_destroy_write_struct(&png_, &info_); }
  png_structp png() { return png_; }
  png_infop info() { return info_; }
  std::vector<uint8_t> write_rows(const uint8_t* data, int height, size_t stride) {
    png_write_info(png_, info_);
    for (int y = 0; y < height; ++y) png_write_row(png_, data + y * stride);
    png_write_end(png_, nullptr);
    return std::move(bytes_);
  }

 private:
  static void append(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
  }

  std::vector<uint8_t> bytes_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Runs an encoding through libpng, its failures reported in our words.
template <typename Encode>
std::vector<uint8_t> encoding(Encode encode) {
  try {
    return encode();
  } catch (const LibpngError& e) {
    throw PngError("cannot encode the picture: " + explain_libpng(e.what()));
  }
}

void write_whole_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) throw PngError(path.string(), "cannot be opened for writing");
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0) {
    throw PngError(path.string(), "cannot be written (is the disk full?)");
  }
}

}  // namespace

std::vector<uint8_t> encode_png_indexed(int width, int height, const std::vector<uint8_t>& pixels,
                                        const std::vector<Rgb>& palette, std::optional<uint8_t> transparent) {
  if (pixels.size() != static_cast<size_t>(width) * height) throw PngError("pixel count does not match the size");
  if (palette.empty() || palette.size() > 256) throw PngError("an indexed PNG needs 1 to 256 colours");
  return encoding([&] {
    Writer w;
    png_set_IHDR(w.png(), w.info(), width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours(palette.size());
    for (size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
    png_set_PLTE(w.png(), w.info(), colours.data(), static_cast<int>(colours.size()));
    std::vector<uint8_t> alpha;
    if (transparent && *transparent < palette.size()) {
      alpha.assign(*transparent + 1u, 255);
      alpha[*transparent] = 0;
      png_set_tRNS(w.png(), w.info(), alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
    return w.write_rows(pixels.data(), height, static_cast<size_t>(width));
  });
}

void write_png_indexed(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& pixels,
                       const std::vector<Rgb>& palette, std::optional<uint8_t> transparent) {
  write_whole_file(path, encode_png_indexed(width, height, pixels, palette, transparent));
}

void write_png_rgb(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgb) {
  if (rgb.size() != static_cast<size_t>(width) * height * 3) throw PngError("pixel count does not match the size");
  write_whole_file(path, encoding([&] {
                     Writer w;
                     png_set_IHDR(w.png(), w.info(), width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
                     return w.write_rows(rgb.data(), height, static_cast<size_t>(width) * 3);
                   }));
}

namespace {

// Rows of the size the header claims, refused before any of it is allocated.
void check_size(const std::string& name, uint32_t width, uint32_t height) {
  if (uint64_t{width} * height > kMaxPngPixels) {
    throw PngError(name, "is " + std::to_string(width) + " by " + std::to_string(height) +
                             " pixels; a picture of at most " + std::to_string(kMaxPngPixels) + " pixels can be read");
  }
}

// The bytes after the signature, handed to libpng as it asks for them; asking past the end is libpng's
// own "Read Error", a file cut short.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  static void read(png_structp png, png_bytep out, size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->bytes.size() - reader->at) png_error(png, "Read Error");
    std::copy_n(reader->bytes.begin() + static_cast<std::ptrdiff_t>(reader->at), length, out);
    reader->at += length;
  }
};

PngImage decode_after_signature(const std::string& name, std::span<const uint8_t> bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  png_infop info = png_create_info_struct(png);
  struct Guard {
    png_structp& p;
    png_infop& i;
    ~Guard() { png_destroy_read_struct(&p, &i, nullptr); }
  } guard{png, info};
  MemoryReader reader{bytes, kSignatureBytes};
  png_set_read_fn(png, &reader, MemoryReader::read);
  png_set_sig_bytes(png, kSignatureBytes);
  png_read_info(png, info);
  check_size(name, png_get_image_width(png, info), png_get_image_height(png, info));
  PngImage image;
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  const int colour_type = png_get_color_type(png, info);
  image.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (image.indexed) {
    png_set_packing(png);  // 1, 2 and 4-bit indices become one byte each
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    image.alpha.assign(image.palette.size(), 255);
    png_bytep trns = nullptr;
    int trns_count = 0;
    if (png_get_tRNS(png, info, &trns, &trns_count, nullptr) && trns) {
      for (int i = 0; i < trns_count && i < count; ++i) image.alpha[i] = trns[i];
    }
  } else {
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (png_get_bit_depth(png, info) < 8) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_read_update_info(png, info);
  const size_t stride = png_get_rowbytes(png, info);
  image.pixels.resize(stride * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) png_read_row(png, image.pixels.data() + y * stride, nullptr);
  png_read_end(png, nullptr);
  return image;
}

}  // namespace

PngImage decode_png(std::span<const uint8_t> bytes, const std::string& name) {
  if (!has_png_signature(bytes)) throw PngError(name, "is not a PNG file");
  try {
    return decode_after_signature(name, bytes);
  } catch (const LibpngError& e) {
    throw PngError(name, "is not a valid PNG file: " + explain_libpng(e.what()));
  }
}

PngImage read_png(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw PngError(path.string(), "cannot be opened");
  if (static_cast<uint64_t>(in.tellg()) > kMaxPngFileBytes) {
    throw PngError(path.string(), "is larger than any PNG that is read (" + std::to_string(kMaxPngFileBytes >> 20) +
                                      " MiB)");
  }
  in.seekg(0);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw PngError(path.string(), "cannot be read");
  return decode_png(bytes, path.string());
}

}  // namespace support
