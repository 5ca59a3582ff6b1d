// PNG reading and writing through libpng.
#include "support/png.h"

#include <png.h>

#include <cerrno>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "support/input_file.h"

namespace support {

namespace {

// Encodes 8-bit indexed and RGB pictures as PNG and decodes PNG data into palette indices or RGBA,
// through libpng. On the writing side a Writer joins libpng to a sink, an OutputFile or a byte
// vector, and the functions taking an OutputFile leave its commit to the caller while those taking
// a path commit it themselves. On the reading side both public readers check the signature, leave
// a FILE positioned just past it, and hand it to one shared decoder. Errors inside libpng travel
// as LibpngError, which the functions around each libpng run turn into a PngError carrying the
// picture's name.
constexpr size_t kSignatureBytes = 8;

}  // namespace

bool has_png_signature(std::span<const uint8_t> bytes) {
  // The size is tested first, so png_sig_cmp never reads past a span shorter than eight bytes; an
  // empty span is simply no PNG.
  return bytes.size() >= kSignatureBytes && png_sig_cmp(bytes.data(), 0, kSignatureBytes) == 0;
}

bool is_png_file(const std::filesystem::path& path) {
  // The largest uint64_t as the limit lets a file of any size through, since no more than its
  // signature is read.
  const InputFile file(path, {std::numeric_limits<uint64_t>::max(), "a file"});
  uint8_t signature[kSignatureBytes] = {};
  const ssize_t got = ::pread(file.fd(), signature, sizeof signature, 0);
  // A file shorter than eight bytes gives a short count and a failed read gives -1; both answer
  // false instead of throwing.
  return got == static_cast<ssize_t>(sizeof signature) && has_png_signature(signature);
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

// libpng requires that its error handler not return, so the exception unwinds through the library
// to the nearest handler here, and guards on the way free the libpng structures.
[[noreturn]] void on_error(png_structp, png_const_charp message) { throw LibpngError(message); }
// Warnings are dropped: a picture that libpng only warns about is still read or written.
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
  };
  for (const Plain& p : kPlain) {
    // A match anywhere in the message is enough, because libpng puts the chunk's name in front:
    // "IDAT: CRC error" finds "CRC error". The first entry that matches wins.
    if (message.find(p.libpng) != std::string::npos) return std::string(p.plain) + " (libpng: " + message + ")";
  }
  return "libpng: " + message;
}

// libpng hands its bytes to the output, whose failures (a full disk) come out with their reason.
void write_to_output(png_structp png, png_bytep bytes, png_size_t count) {
  static_cast<OutputFile*>(png_get_io_ptr(png))->write(std::span<const uint8_t>(bytes, count));
}
// Or to memory.
void append_to_bytes(png_structp png, png_bytep bytes, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + count);
}
// A function is given although there is nothing to do, because libpng replaces a null one with its
// default, which would treat the sink as a FILE.
void flush_output(png_structp) {}

class Writer {
 public:
  // Each of these two constructors pairs a sink with the callback that casts the void pointer back
  // to that same type; a mismatched pair would compile and corrupt memory. Only the sink's address
  // is kept, so it must outlive the Writer.
  explicit Writer(OutputFile& out) : Writer(&out, write_to_output) {}
  explicit Writer(std::vector<uint8_t>& out) : Writer(&out, append_to_bytes) {}
  Writer(void* sink, png_rw_ptr write) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    info_ = png_create_info_struct(png_);
    png_set_write_fn(png_, sink, write, flush_output);
  }
  ~Writer() { png_destroy_write_struct(&png_, &info_); }
  png_structp png() { return png_; }
  png_infop info() { return info_; }
  // The header, palette and transparency must be set before this call, since png_write_info emits
  // them ahead of the rows. `stride` is the distance in bytes from one row to the next: the width
  // for indexed pixels, three times the width for RGB.
  void write_rows(const uint8_t* data, int height, size_t stride) {
    png_write_info(png_, info_);
    for (int y = 0; y < height; ++y) png_write_row(png_, data + y * stride);
    png_write_end(png_, nullptr);
  }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Runs a write through libpng, its failures reported with the file's name.
template <typename Write>
void writing(const OutputFile& out, Write write) {
  // Only LibpngError is translated. A PngError from the argument checks and an OutputError from
  // the sink pass through with their own words.
  try {
    write();
  } catch (const LibpngError& e) {
    throw PngError("cannot write " + out.path().string() + ": " + explain_libpng(e.what()));
  }
}

}  // namespace

namespace {

// An indexed picture through a writer, to a file or to memory.
template <typename Sink>
void write_indexed(Sink& out, int width, int height, const std::vector<uint8_t>& pixels,
                   const std::vector<Rgb>& palette, std::optional<uint8_t> transparent) {
  // The arguments are checked before a Writer exists, so a refused picture puts no bytes into the
  // sink. The product is taken in size_t, as two ints could overflow.
  if (pixels.size() != static_cast<size_t>(width) * height) throw PngError("pixel count does not match the size");
  if (palette.empty() || palette.size() > 256) throw PngError("an indexed PNG needs 1 to 256 colours");
  Writer w(out);
  png_set_IHDR(w.png(), w.info(), width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours(palette.size());
  for (size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
  png_set_PLTE(w.png(), w.info(), colours.data(), static_cast<int>(colours.size()));
  std::vector<uint8_t> alpha;
  // An index outside the palette is ignored and the picture is written opaque: 20 with a 16-colour
  // palette produces no tRNS chunk.
  if (transparent && *transparent < palette.size()) {
    // tRNS lists alpha from entry 0 upwards and entries past its end count as opaque, so the list
    // stops at the transparent one: index 3 gives 255, 255, 255, 0.
    alpha.assign(*transparent + 1u, 255);
    alpha[*transparent] = 0;
    png_set_tRNS(w.png(), w.info(), alpha.data(), static_cast<int>(alpha.size()), nullptr);
  }
  w.write_rows(pixels.data(), height, static_cast<size_t>(width));
}

}  // namespace

void write_png_indexed(OutputFile& out, int width, int height, const std::vector<uint8_t>& pixels,
                       const std::vector<Rgb>& palette, std::optional<uint8_t> transparent) {
  writing(out, [&] { write_indexed(out, width, height, pixels, palette, transparent); });
}

std::vector<uint8_t> encode_png_indexed(int width, int height, const std::vector<uint8_t>& pixels,
                                        const std::vector<Rgb>& palette, std::optional<uint8_t> transparent) {
  std::vector<uint8_t> bytes;
  try {
    write_indexed(bytes, width, height, pixels, palette, transparent);
  } catch (const LibpngError& e) {
    // There is no file to name here, so the message speaks of the picture; the caller knows where
    // the bytes were meant to go.
    throw PngError("cannot encode the picture: " + explain_libpng(e.what()));
  }
  return bytes;
}

void write_png_rgb(OutputFile& out, int width, int height, const std::vector<uint8_t>& rgb) {
  if (rgb.size() != static_cast<size_t>(width) * height * 3) throw PngError("pixel count does not match the size");
  writing(out, [&] {
    Writer w(out);
    png_set_IHDR(w.png(), w.info(), width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    w.write_rows(rgb.data(), height, static_cast<size_t>(width) * 3);
  });
}

void write_png_indexed(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& pixels,
                       const std::vector<Rgb>& palette, std::optional<uint8_t> transparent) {
  OutputFile out(path);
  write_png_indexed(out, width, height, pixels, palette, transparent);
  // Reached only if the encoding did not throw; otherwise `out` is destroyed uncommitted and the
  // old file stays.
  out.commit();
}

void write_png_rgb(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgb) {
  OutputFile out(path);
  write_png_rgb(out, width, height, rgb);
  out.commit();
}

namespace {

// Rows of the size the header claims, refused before any of it is allocated.
void check_size(const std::filesystem::path& path, uint32_t width, uint32_t height) {
  // The product is taken in 64 bits so that two large 32-bit sides cannot wrap to a small number.
  // The limit is 16777216 pixels: 4096 by 4096 passes, 4097 by 4096 is refused.
  if (uint64_t{width} * height > kMaxPngPixels) {
    throw PngError(path.string() + " is " + std::to_string(width) + " by " + std::to_string(height) +
                   " pixels; a picture of at most " + std::to_string(kMaxPngPixels) + " pixels can be read");
  }
}

// Expects `file` to stand just past the signature; `path` serves only for the message of
// check_size. Transformations are requested first, then png_read_update_info applies them to the
// row layout, and only then is the buffer sized.
PngImage decode_png(const std::filesystem::path& path, FILE* file) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  png_infop info = png_create_info_struct(png);
  // Frees both structures on return and when on_error throws out of any later libpng call.
  struct Guard {
    png_structp& p;
    png_infop& i;
    ~Guard() { png_destroy_read_struct(&p, &i, nullptr); }
  } guard{png, info};
  png_init_io(png, file);
  // The caller has already consumed the signature; without this libpng would look for it again and
  // reject the file.
  png_set_sig_bytes(png, 8);
  // libpng holds a text, a colour profile and most other extra chunks whole while it reads them, at
  // whatever size their header claims; the reader uses none of them, so all are skipped unread, but the
  // transparency that indexed pictures keep.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  check_size(path, png_get_image_width(png, info), png_get_image_height(png, info));
  PngImage image;
  // The casts to int cannot overflow, because check_size has bounded the product of the two sides.
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  const int colour_type = png_get_color_type(png, info);
  image.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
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
      // A tRNS list may be shorter than the palette: two values for 16 colours leave entries 2 to
      // 15 at 255. The second bound keeps a longer list inside `alpha`.
      for (int i = 0; i < trns_count && i < count; ++i) image.alpha[i] = trns[i];
    }
  } else {
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // The depth asked for here is still the file's own, as requested transformations show only
    // after png_read_update_info. Greys of 1, 2 or 4 bits are widened to whole bytes.
    if (png_get_bit_depth(png, info) < 8) png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // Adds an opaque fourth byte only where no alpha channel exists, so every picture that is not
    // indexed comes out as RGBA.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  // An interlaced picture comes in seven passes over the same rows, each filling in more of their pixels.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Measured after the update, so it is the transformed row: a picture 5 pixels wide takes 5 bytes
  // a row when indexed and 20 as RGBA.
  const size_t stride = png_get_rowbytes(png, info);
  image.pixels.resize(stride * static_cast<size_t>(image.height));
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < image.height; ++y) png_read_row(png, image.pixels.data() + y * stride, nullptr);
  }
  // Reads on to the closing chunk, so a file cut off after its last row is still reported as
  // damaged.
  png_read_end(png, nullptr);
  return image;
}

// The file once it is known to be a regular one of a size a PNG may have.
File open_png_input(const std::filesystem::path& path) {
  try {
    InputFile input(path, {kMaxPngFileBytes, "a PNG picture"});
    // From here the descriptor belongs to this function: the FILE closes it once fdopen succeeds,
    // and the failure branch must close it by hand.
    const int fd = input.release();
    File file(::fdopen(fd, "rb"));
    if (!file) {
      ::close(fd);
      throw PngError("cannot open " + path.string());
    }
    return file;
  } catch (const InputError& e) {
    // Callers of read_png thus have one error type to catch for a file that cannot be opened and
    // one that cannot be decoded.
    throw PngError(e.what());
  }
}

}  // namespace

PngImage decode_png(std::span<const uint8_t> bytes, const std::string& name) {
  // This also turns away empty input, so fmemopen below never gets a size of zero. The const_cast
  // there is needed for its signature only; mode "rb" does not write.
  if (!has_png_signature(bytes)) throw PngError(name, "is not a PNG file");
  // The reader reads a FILE; the bytes in memory become one, past the signature.
  File file(::fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb"));
  if (!file || std::fseek(file.get(), kSignatureBytes, SEEK_SET) != 0) {
    throw PngError(name, "cannot be read: " + std::string(std::strerror(errno)));
  }
  try {
    return decode_png(name, file.get());
  } catch (const LibpngError& e) {
    throw PngError(name, "is not a valid PNG file: " + explain_libpng(e.what()));
  } catch (const PngError& e) {  // the size check's, which names the picture first
    const std::string said = e.what();
    // The name is carried separately, so it is cut from the front of the message: "a.png is 5000
    // by 5000 pixels; ..." becomes "is 5000 by 5000 pixels; ...". Text that does not start with
    // the name is kept whole.
    throw PngError(name, said.rfind(name + " ", 0) == 0 ? said.substr(name.size() + 1) : said);
  }
}

PngImage read_png(const std::filesystem::path& path) {
  File file = open_png_input(path);
  uint8_t signature[kSignatureBytes] = {};
  // Reading the signature through the stream also moves it to byte 8, where decode_png expects it.
  // A file too short to hold one gets the same message.
  if (std::fread(signature, 1, kSignatureBytes, file.get()) != kSignatureBytes ||
      png_sig_cmp(signature, 0, kSignatureBytes) != 0) {
    throw PngError(path.string() + " is not a PNG file");
  }
  try {
    return decode_png(path, file.get());
  } catch (const LibpngError& e) {
    throw PngError(path.string() + " is not a valid PNG file: " + explain_libpng(e.what()));
  }
}

}  // namespace support
