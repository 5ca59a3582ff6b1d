// PNG files for the front-ends and the tools: indexed and RGB pictures written, any PNG read.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/error.h"
#include "support/output_file.h"

namespace support {

class PngError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

using Rgb = std::array<uint8_t, 3>;

struct PngImage {
  int width = 0, height = 0;
  bool indexed = false;
  std::vector<uint8_t> pixels;     // indexed: one index a pixel; otherwise RGBA, four bytes a pixel
  std::vector<Rgb> palette;        // indexed only
  std::vector<uint8_t> alpha;      // indexed only: alpha per palette entry (255 where the file gives none)
};

// Whether the bytes begin with the PNG signature.
bool has_png_signature(std::span<const uint8_t> bytes);
// Whether a file begins with it: only its first bytes are read, once it is known to be a regular file.
// Throws InputError (support/input_file.h) for a name that is no file.
bool is_png_file(const std::filesystem::path& path);

// Into an output opened under the output rule, which the caller commits; throws PngError for a picture
// libpng refuses, OutputError for a write that fails.
void write_png_indexed(OutputFile& out, int width, int height, const std::vector<uint8_t>& pixels,
                       const std::vector<Rgb>& palette, std::optional<uint8_t> transparent = std::nullopt);
void write_png_rgb(OutputFile& out, int width, int height, const std::vector<uint8_t>& rgb);
// An indexed PNG encoded into memory, for a writer of its own (our helpers write through DOS).
std::vector<uint8_t> encode_png_indexed(int width, int height, const std::vector<uint8_t>& pixels,
                                        const std::vector<Rgb>& palette,
                                        std::optional<uint8_t> transparent = std::nullopt);
// The same into a file of that name, committed when whole (support/output_file.h).
void write_png_indexed(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& pixels,
                       const std::vector<Rgb>& palette, std::optional<uint8_t> transparent = std::nullopt);
void write_png_rgb(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgb);
// The most pixels read_png takes: a larger picture is refused from its header, before any row is read.
inline constexpr uint64_t kMaxPngPixels = 16u << 20;
// The largest file read_png opens: four times the bytes of the largest picture's RGBA pixels, room
// enough for any compression of them and their chunks.
inline constexpr uint64_t kMaxPngFileBytes = 4 * 4 * kMaxPngPixels;

// Throws PngError naming the file: no regular file, larger than kMaxPngFileBytes, not a PNG, damaged
// or cut short, or larger than kMaxPngPixels.
PngImage read_png(const std::filesystem::path& path);
// A PNG already read into memory, as read_png reads one, called `name`: the PngError it throws carries
// the name as its file() and what is wrong as its reason().
PngImage decode_png(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace support
