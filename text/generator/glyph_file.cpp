// Reader of the glyph text files.
#include "text/generator/glyph_file.h"

#include <charconv>

namespace fontgen {

namespace {

constexpr int kRows = 16;

// Hands out lines as views into the text and counts them for messages. It owns neither the text
// nor the file name, so both must outlive it.
class LineReader {
 public:
  LineReader(std::string_view text, const std::string& file_name) : text_(text), file_name_(file_name) {}

  bool next(std::string_view& line) {
    if (position_ >= text_.size()) return false;
    const size_t end = text_.find('\n', position_);
    const size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(position_, stop - position_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After a last line without a newline this lands one past the end, which the test at the top
    // takes as finished. A final newline therefore yields no extra empty line.
    position_ = stop + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }
  [[noreturn]] void fail(const std::string& message) const { fail_at(number_, message); }
  [[noreturn]] void fail_at(int line, const std::string& message) const {
    throw GlyphFileError(file_name_ + ":" + std::to_string(line) + ": " + message);
  }

 private:
  std::string_view text_;
  const std::string& file_name_;
  size_t position_ = 0;
  int number_ = 0;
};

// Meant for the lines between glyphs only: a pixel row may well start with '#'.
bool is_blank_or_comment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

uint32_t parse_code(std::string_view digits, const LineReader& reader) {
  int base = 10;
  // from_chars takes no 0x prefix, so it is removed here. A bare "0x" is left in base 10 and fails
  // at the x.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The end test refuses trailing characters, as in "12a"; the error covers text with no digits
  // and values beyond 32 bits.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    reader.fail("bad glyph code '" + std::string(digits) + "'");
  }
  return value;
}

Glyph parse_header(std::string_view line, const LineReader& reader) {
  // The first ']' closes the code, so the header "[93] ]" still gets its name right.
  const size_t close = line.find(']');
  // With '[' at index 0, close is at least 1, so the close - 1 below cannot wrap.
  if (line.empty() || line[0] != '[' || close == std::string_view::npos) {
    reader.fail("expected a glyph header '[code] name', found '" + std::string(line) + "'");
  }
  Glyph glyph;
  glyph.code = parse_code(line.substr(1, close - 1), reader);
  std::string_view name = line.substr(close + 1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (name.empty()) reader.fail("the glyph header names no character");
  glyph.name = std::string(name);
  // Kept because the name checks run after the whole file is parsed, when the reader is gone.
  glyph.line = reader.number();
  return glyph;
}

void parse_row(std::string_view row, int width, Glyph& glyph, const LineReader& reader) {
  // This must come before the pixel loop, which indexes the row by width.
  if (static_cast<int>(row.size()) != width) {
    reader.fail("a row of glyph [" + glyph.name + "] has " + std::to_string(row.size()) +
                " pixels, expected " + std::to_string(width));
  }
  for (int byte = 0; byte < width / 8; ++byte) {
    uint8_t bits = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const char c = row[static_cast<size_t>(byte * 8 + bit)];
      if (c != '.' && c != '#') {
        reader.fail(std::string("unexpected character '") + c + "' in a row of glyph [" + glyph.name +
                    "]; rows hold only '.' and '#'");
      }
      // The leftmost pixel goes to bit 7: "#.#....." gives 0x80 | 0x20 = 0xA0. A 16-pixel row
      // stores its left byte first.
      if (c == '#') bits = static_cast<uint8_t>(bits | (0x80 >> bit));
    }
    glyph.bytes.push_back(bits);
  }
}

}  // namespace

std::vector<Glyph> parse_glyph_file(std::string_view text, const std::string& file_name,
                                    const GlyphFileFormat& format) {
  LineReader reader(text, file_name);
  std::vector<Glyph> glyphs;
  std::string_view line;
  while (reader.next(line)) {
    // Skipping happens only here. Once a header is read, the next 16 lines are all taken as rows,
    // so a blank line or comment inside a glyph is an error.
    if (is_blank_or_comment(line)) continue;
    Glyph glyph = parse_header(line, reader);
    // The glyphs stored so far give the next code: with first_code 0x20 and three glyphs read,
    // 0x23 is due. Gaps, repeats and swaps all fail this one comparison.
    const uint32_t expected = format.first_code + static_cast<uint32_t>(glyphs.size());
    // Tested before the code, so that a surplus glyph is reported as such even when its code is
    // the next in line.
    if (glyphs.size() == format.count) reader.fail("more than " + std::to_string(format.count) + " glyphs");
    if (glyph.code != expected) {
      reader.fail("glyph code " + std::to_string(glyph.code) + " out of order, expected " +
                  std::to_string(expected));
    }
    for (int row = 0; row < kRows; ++row) {
      if (!reader.next(line)) {
        // The missing row would have been on the line after the last one read.
        reader.fail_at(reader.number() + 1,
                       "the file ends inside glyph [" + glyph.name + "], which needs 16 rows");
      }
      parse_row(line, format.width, glyph, reader);
    }
    glyphs.push_back(std::move(glyph));
  }
  // Too many glyphs were stopped in the loop, so only a shortage gets here.
  if (glyphs.size() != format.count) {
    reader.fail_at(reader.number(), "found " + std::to_string(glyphs.size()) + " glyphs, expected " +
                                        std::to_string(format.count));
  }
  return glyphs;
}

}  // namespace fontgen
