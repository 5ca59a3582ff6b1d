// The glyph file reader of the build step: well-formed files become bytes, anything else an error
// naming the file and line.
#include <gtest/gtest.h>

#include <string>

#include "text/generator/glyph_file.h"

namespace {

using fontgen::GlyphFileFormat;
using fontgen::parse_glyph_file;

// Every row ends in a newline, the last one too, so a block adds exactly count lines to the line
// numbers expected below.
std::string rows(int count, const std::string& row) {
  std::string out;
  for (int k = 0; k < count; ++k) out += row + "\n";
  return out;
}

TEST(GlyphFile, ReadsRowsIntoBytesLeftmostPixelFirst) {
  const std::string text = "# comment\n\n[0x41] A\n#......#\n" + rows(14, "........") + ".#.....#\n"
                           "[0x42] B\n" + rows(16, "########");
  // The format gives the row width, the first code and the number of glyphs, here 0x41 and 0x42.
  const auto glyphs = parse_glyph_file(text, "latin.txt", {8, 0x41, 2});
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].name, "A");
  // The line is that of the header, counted from 1 with the comment and the blank line included.
  EXPECT_EQ(glyphs[0].line, 3);
  // The leftmost pixel is the top bit: #......# is 0x81, and the last row .#.....# is 0x41.
  EXPECT_EQ(glyphs[0].bytes.front(), 0x81);
  EXPECT_EQ(glyphs[0].bytes.back(), 0x41);
  EXPECT_EQ(glyphs[1].bytes, std::vector<uint8_t>(16, 0xFF));
}

TEST(GlyphFile, WideRowsGiveTwoBytesEach) {
  // Sixteen rows of two bytes make 32, the left half of each row first. The code is written in
  // decimal here, in hex above.
  const auto glyphs = parse_glyph_file("[1] ㄱ\n#..............#\n" + rows(15, "................"), "set.txt",
                                       {16, 1, 1});
  ASSERT_EQ(glyphs[0].bytes.size(), 32u);
  EXPECT_EQ(glyphs[0].bytes[0], 0x80);
  EXPECT_EQ(glyphs[0].bytes[1], 0x01);
}

struct BadFile {
  const char* what;
  std::string text;
  std::string message;  // the start of the expected error
};

TEST(GlyphFile, MalformedFilesNameTheFileAndLine) {
  const GlyphFileFormat format{8, 0x41, 1};
  const BadFile cases[] = {
      {"a row too short", "[0x41] A\n" + rows(3, "........") + ".......\n", "f.txt:5: a row of glyph [A] has 7 pixels"},
      {"a stray character", "[0x41] A\n" + rows(6, "........") + "...x....\n", "f.txt:8: unexpected character 'x'"},
      {"the file ends inside a glyph", "[0x41] A\n" + rows(10, "........"), "f.txt:12: the file ends inside glyph [A]"},
      {"no header", "........\n", "f.txt:1: expected a glyph header"},
      {"a bad code", "[0xZZ] A\n", "f.txt:1: bad glyph code"},
      {"a header without a name", "[0x41]\n", "f.txt:1: the glyph header names no character"},
      {"a code out of order", "\n[0x42] B\n", "f.txt:2: glyph code 66 out of order, expected 65"},
      {"too few glyphs", "# nothing\n", "f.txt:1: found 0 glyphs, expected 1"},
      {"too many glyphs", "[0x41] A\n" + rows(16, "........") + "[0x42] B\n", "f.txt:18: more than 1 glyphs"},
  };
  for (const BadFile& c : cases) {
    try {
      parse_glyph_file(c.text, "f.txt", format);
      // Reached only if nothing was thrown; the failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const fontgen::GlyphFileError& error) {
      // Only the start is compared, leaving the rest of the wording free. A message shorter than
      // expected gives a mismatch, since substr stops at its end.
      EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message) << c.what << ": " << error.what();
    }
  }
}

}  // namespace
