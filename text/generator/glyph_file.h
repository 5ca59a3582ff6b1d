// Reader of the glyph text files: glyphs of '.' and '#' rows under "[code] name" header lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace fontgen {

// Thrown with "file:line: what is wrong" for anything that is not a well-formed glyph file.
class GlyphFileError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

struct Glyph {
  uint32_t code = 0;
  std::string name;
  int line = 0;                // of the header, for messages
  std::vector<uint8_t> bytes;  // 16 rows of width / 8 bytes, bit 7 the leftmost pixel
};

struct GlyphFileFormat {
  int width = 8;            // 8 or 16 pixels
  uint32_t first_code = 0;  // the codes must run first_code, first_code + 1, ... in order
  uint32_t count = 0;       // and there must be exactly this many
};

// `file_name` is only used in messages.
std::vector<Glyph> parse_glyph_file(std::string_view text, const std::string& file_name,
                                    const GlyphFileFormat& format);

}  // namespace fontgen
