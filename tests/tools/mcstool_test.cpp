// mcstool's commands run in-process on small files made by each test in a directory of its own.
#include <gtest/gtest.h>

#include <cctype>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <csignal>

#include "support/png.h"
#include "tools/mcstool/files.h"
#include "tools/mcstool/mcstool.h"
#include "helpers/frame_file.h"

#include "file_bytes.h"
#include "tests/scratch_folder_test.h"

namespace {

namespace fs = std::filesystem;

// A palette whose every colour differs from every other, so a swapped index shows.
tools::Palette distinct_palette() {
  // Components stay within 0 to 63, the range of the palette file.
  tools::Palette pal{};
  for (size_t i = 0; i < 256; ++i) {
    pal[3 * i] = static_cast<uint8_t>(i % 64);
    // Red and blue repeat every 64 entries, so green must tell the four blocks apart: its bands
    // 0-6, 16-22, 32-38 and 48-54 never meet. Entry 1 is (1, 1, 62) and entry 65 is (1, 18, 62).
    pal[3 * i + 1] = static_cast<uint8_t>((i / 64) * 16 + i % 7);
    pal[3 * i + 2] = static_cast<uint8_t>(63 - i % 64);
  }
  return pal;
}

// An 'F' in colour 4 on colour 1, 5 wide and 7 tall, with transparent corners: no mirror,
// flip or transposition of it looks the same.
std::vector<uint8_t> letter_f() {
  const char* rows[] = {".FFFF", "F1111", "FFF11", "F1111", "F1111", "F1111", "F111."};
  std::vector<uint8_t> px;
  for (const char* row : rows) {
    // A dot becomes 255, the index the tool treats as transparent.
    for (const char* c = row; *c; ++c) px.push_back(*c == 'F' ? 4 : *c == '1' ? 1 : 255);
  }
  return px;
}

// What one run of the tool leaves: its exit status and the text it wrote to each stream.
struct Outcome {
  int status;
  std::string out, err;
};

// The members are public because the refusal cases build their files from lambdas outside the
// class, which call run and palette_file and read dir_.
class McsTool : public ScratchFolderTest {
 public:
  McsTool() : ScratchFolderTest("mcstool") {}
  using ScratchFolderTest::dir_;  // the refusal cases name their files in it

  fs::path at(const std::string& name) const { return dir_ / name; }

  // The streams are the test's own, so messages can be compared without capturing the process's
  // output.
  Outcome run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = tools::run_mcstool(args, out, err);
    return {status, out.str(), err.str()};
  }

  // Writes the palette in its raw form, three bytes an entry, and returns the path to pass on a
  // command line.
  fs::path palette_file(const std::string& name = "PAL.MCC") {
    const tools::Palette pal = distinct_palette();
    spill(at(name), std::vector<uint8_t>(pal.begin(), pal.end()));
    return at(name);
  }

  // Sorted, because a directory iterator gives its entries in no fixed order and two listings are
  // compared for equality. It holds names only, so a change of content has to be checked apart.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(McsTool, PngToFrameFileToPngIsBitForBit) {
  const fs::path pal = palette_file();
  const fs::path original = at("f.png");
  // The last argument marks entry 255 transparent, which the corners of the F use.
  support::write_png_indexed(original, 5, 7, letter_f(), tools::palette_to_rgb(distinct_palette()), 255);

  // The offset's value begins with a dash and is an argument of its own; it must be taken as the
  // value of --offset and not as another option.
  ASSERT_EQ(run({"from-png", original.string(), "--offset", "-3,12", at("F.MCS").string()}).status, 0);
  // The library's decoder reads the result, so a mistake made alike in both directions of the tool
  // would still show here.
  const lib::SpriteSetFile set = lib::decode_sprite_file(slurp(at("F.MCS")));
  ASSERT_EQ(set.frames.size(), 1u);
  EXPECT_EQ(set.frames[0].width, 5);
  EXPECT_EQ(set.frames[0].height, 7);
  EXPECT_EQ(set.frames[0].x_offset, -3);
  EXPECT_EQ(set.frames[0].y_offset, 12);
  EXPECT_EQ(set.frames[0].pixels, letter_f());

  ASSERT_EQ(run({"to-png", at("F.MCS").string(), "--palette", pal.string(), at("back.png").string()}).status, 0);
  // Whole files are compared, not just pixels, so the palette, the transparent entry and the
  // encoding must all come back the same.
  EXPECT_EQ(slurp(at("back.png")), slurp(original));
}

TEST_F(McsTool, SeveralPicturesBecomeTheFramesOfOneFile) {
  // All nine entries have the same colour, so the frames can come out right only if the pixel
  // indices are carried over without matching colours.
  const std::vector<support::Rgb> colours(9, support::Rgb{10, 20, 30});
  support::write_png_indexed(at("a.png"), 2, 1, {1, 2}, colours);
  support::write_png_indexed(at("b.png"), 1, 3, {3, 4, 5}, colours);
  // Offsets pair with pictures in the order given: 1,2 goes to a.png and -3,-4 to b.png. The
  // second one uses the joined form with an equals sign.
  ASSERT_EQ(run({"from-png", at("a.png").string(), at("b.png").string(), "--offset", "1,2", "--offset=-3,-4",
                 at("AB.MCS").string()}).status, 0);
  const lib::SpriteSetFile set = lib::decode_sprite_file(slurp(at("AB.MCS")));
  ASSERT_EQ(set.frames.size(), 2u);
  EXPECT_EQ(set.frames[0].pixels, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(set.frames[1].pixels, (std::vector<uint8_t>{3, 4, 5}));
  EXPECT_EQ(set.frames[1].height, 3);
  EXPECT_EQ(set.frames[0].x_offset, 1);
  EXPECT_EQ(set.frames[1].y_offset, -4);

  // One offset serves every frame; two for three pictures is a mistake.
  ASSERT_EQ(run({"from-png", at("a.png").string(), at("b.png").string(), at("a.png").string(), "--offset", "5,6",
                 at("ABA.MCS").string()}).status, 0);
  const lib::SpriteSetFile three = lib::decode_sprite_file(slurp(at("ABA.MCS")));
  ASSERT_EQ(three.frames.size(), 3u);
  // The third frame is looked at because it is the one furthest from the single offset given.
  EXPECT_EQ(three.frames[2].x_offset, 5);
  EXPECT_EQ(three.frames[2].y_offset, 6);
  // Two offsets are neither one for all nor one for each of the three pictures, so the pairing
  // would be ambiguous.
  const Outcome wrong = run({"from-png", at("a.png").string(), at("b.png").string(), at("a.png").string(), "--offset",
                             "5,6", "--offset", "1,1", at("X.MCS").string()});
  // Status 2 is a fault in the command line; an input or output that is refused gives 1.
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--offset: given 2 times for 3 pictures"), std::string::npos) << wrong.err;
  EXPECT_FALSE(fs::exists(at("X.MCS")));
}

TEST_F(McsTool, TransparentPngEntriesBecomeColour255) {
  // Entry 7 is fully transparent, entry 8 half transparent (kept: only full transparency clears).
  std::vector<support::Rgb> colours(9, support::Rgb{10, 20, 30});
  // Index 7 stands at the first and fifth pixels. Those two must turn into 255 while 8, 0, 3 and 2
  // keep their numbers, although every entry has the same colour.
  const std::vector<uint8_t> pixels = {7, 8, 0, 3, 7, 2};
  const fs::path png = at("alpha.png");
  support::write_png_indexed(png, 3, 2, pixels, colours, 7);
  ASSERT_EQ(run({"from-png", png.string(), at("A.MCS").string()}).status, 0);
  const lib::SpriteSetFile set = lib::decode_sprite_file(slurp(at("A.MCS")));
  EXPECT_EQ(set.frames[0].pixels, (std::vector<uint8_t>{255, 8, 0, 3, 255, 2}));
}

TEST_F(McsTool, InfoListsThePrefixAndEveryFrameHeader) {
  lib::SpriteSetFile set;
  set.tag = 0xBEEF;
  // The values follow the columns of the listing: width, height, x and y offset, mirror-x, facing,
  // reserved, then the pixels.
  set.frames.push_back({3, 2, -5, 7, 2, 0, 0, std::vector<uint8_t>(6, 1)});
  // A frame without pixels takes no room in the body, so it lists the same pixel position as the
  // frame after it.
  set.frames.push_back({0, 0, 0, 0, 0, 1, 0x1234, {}});
  set.frames.push_back({2, 4, 100, -200, -1, 3, 0xFFFF, std::vector<uint8_t>(8, 2)});
  spill(at("MULTI.MCS"), lib::encode_sprite_file(set));

  const Outcome r = run({"info", at("MULTI.MCS").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The pixels column is a position in the body. The first 48 bytes precede all pixels; frame 0
  // adds 6 and ends at 54, frame 1 adds none, and frame 2 adds 8 to reach the 62 of the first
  // line. The text is compared exactly, column widths included.
  EXPECT_EQ(r.out,
            "MULTI.MCS: prefix word 0xBEEF, body 62 bytes, 3 frames\n"
            "frame  pixels  width  height  x-off  y-off  mirror-x  facing  reserved\n"
            "    0      48      3       2     -5      7         2       0    0x0000\n"
            "    1      54      0       0      0      0         0       1    0x1234\n"
            "    2      54      2       4    100   -200        -1       3    0xFFFF\n");
}

// The same command works in both directions, and the kind of input decides which: a palette file
// gives a picture, a picture gives a palette file.
TEST_F(McsTool, PaletteSurvivesASwatchAndBack) {
  const fs::path pal = palette_file();
  ASSERT_EQ(run({"palette", pal.string(), at("swatch.png").string()}).status, 0);
  const support::PngImage swatch = support::read_png(at("swatch.png"));
  ASSERT_TRUE(swatch.indexed);
  // The first and last pixels pin the order of the swatch: entry 0 at the top left, entry 255 at
  // the bottom right.
  EXPECT_EQ(swatch.pixels[0], 0);
  EXPECT_EQ(swatch.pixels[static_cast<size_t>(swatch.width) * swatch.height - 1], 255);

  ASSERT_EQ(run({"palette", at("swatch.png").string(), at("BACK.MCC").string()}).status, 0);
  // Widening each component for the PNG and narrowing it again must lose nothing.
  EXPECT_EQ(slurp(at("BACK.MCC")), slurp(pal));
}

TEST_F(McsTool, PngPaletteComponentsLoseTheirTwoLowBits) {
  const std::vector<support::Rgb> colours = {{255, 4, 3}, {252, 128, 0}};
  // The single pixel uses entry 0 only, yet entry 1 is expected in the output: the palette is
  // taken from the PNG's entries and not from the colours in use.
  support::write_png_indexed(at("two.png"), 1, 1, {0}, colours);
  ASSERT_EQ(run({"palette", at("two.png").string(), at("TWO.MCC").string()}).status, 0);
  // A PNG with fewer than 256 entries still gives a full 768-byte file, the rest zero.
  std::vector<uint8_t> expected(768, 0);
  // Each component is divided by four and rounded down: 255 and 252 both give 63, 4 gives 1, 3
  // gives 0 and 128 gives 32.
  const uint8_t head[] = {63, 1, 0, 63, 32, 0};
  std::copy(std::begin(head), std::end(head), expected.begin());
  EXPECT_EQ(slurp(at("TWO.MCC")), expected);
}

TEST_F(McsTool, SheetShowsEachFrameOverTheGroundColour) {
  // The sheet command below names no palette, so the colours it shows have to come from this file
  // in the folder.
  const fs::path pal = palette_file("ZELPAL.MCC");
  lib::SpriteSetFile set;
  set.frames.push_back({2, 2, 0, 0, 0, 0, 0, {9, 9, 9, 255}});
  spill(at("ONE.MCS"), lib::encode_sprite_file(set));
  // At scale 1 a frame pixel is one sheet pixel, which lets the test count them.
  ASSERT_EQ(run({"sheet", dir_.string(), "--scale", "1", at("sheet.png").string()}).status, 0);

  const support::PngImage sheet = support::read_png(at("sheet.png"));
  const std::vector<support::Rgb> rgb = tools::palette_to_rgb(distinct_palette());
  auto count = [&](support::Rgb c) {
    int n = 0;
    // The sheet is read as four bytes a pixel; the fourth is left out of the comparison.
    for (size_t i = 0; i + 3 < sheet.pixels.size(); i += 4) {
      n += sheet.pixels[i] == c[0] && sheet.pixels[i + 1] == c[1] && sheet.pixels[i + 2] == c[2];
    }
    return n;
  };
  // Exactly three also means that nothing else on the sheet, such as its ground, uses colour 9.
  EXPECT_EQ(count(rgb[9]), 3);  // the transparent pixel shows the ground
  // Colour 1 is the ground. How much of it shows depends on the layout, so only its presence is
  // checked.
  EXPECT_GT(count(rgb[1]), 0);
}

// Every refused input names its file and what is wrong, and leaves the output as it was.
struct Refusal {
  // Also the source of the test's name, so it must stay unique after refusal_test_name has
  // replaced the punctuation.
  std::string name;
  // Makes the input files and returns the command line. It is a function because the list of cases
  // is built before any test has its folder.
  std::function<std::vector<std::string>(McsTool&, const fs::path& out)> args;
  // A part of the error text, not all of it, since the folder's path varies.
  std::string message;
  // GoogleTest prints parameters with this operator, so a failure shows the case's name and not
  // its raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const Refusal& r) { return out << r.name; }
};

// The fixture is already a test class, so only the parameter interface is added to it.
class McsToolRefuses : public McsTool, public ::testing::WithParamInterface<Refusal> {};

// A small PNG whose header claims width by height, its checksum made good, so that only the size is wrong.
void png_claiming(const fs::path& path, uint32_t width, uint32_t height) {
  // Starts from a valid 2 by 2 picture, so that everything but the two sizes stays as a reader
  // expects.
  support::write_png_indexed(path, 2, 2, std::vector<uint8_t>(4, 1), std::vector<support::Rgb>(2));
  std::vector<uint8_t> bytes = slurp(path);
  // The 8-byte signature and 4-byte length put the chunk type at 12. Its 4 bytes put the data at
  // 16, and the 13 data bytes put the checksum at 29.
  constexpr size_t kIhdrType = 12, kIhdrData = 16, kIhdrCrc = 29;  // after the signature and the length
  for (int k = 0; k < 4; ++k) {
    // PNG numbers are big-endian, so 30000 is written as 0, 0, 0x75, 0x30.
    bytes[kIhdrData + k] = static_cast<uint8_t>(width >> (24 - 8 * k));
    bytes[kIhdrData + 4 + k] = static_cast<uint8_t>(height >> (24 - 8 * k));
  }
  // The checksum covers the type and the data, 4 + 13 = 17 bytes, but not the length. Left stale,
  // it could get the file refused for damage before its size was considered.
  const uLong crc = crc32(crc32(0, nullptr, 0), bytes.data() + kIhdrType, 17);
  for (int k = 0; k < 4; ++k) bytes[kIhdrCrc + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
  spill(path, bytes);
}

// The cases that use the helpers below capture them by value, because the helpers are locals and
// are gone by the time a test calls the case.
std::vector<Refusal> refusals() {
  auto rgb_png = [](const fs::path& p, int w, int h, int colours) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
      // The colour number is split over red and green, so more than 256 colours are possible:
      // pixel 399 of 400 gets red 143 and green 1.
      const int c = i % colours;
      rgb[3 * i] = static_cast<uint8_t>(c & 0xFF);
      rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
      rgb[3 * i + 2] = 7;
    }
    support::write_png_rgb(p, w, h, rgb);
  };
  // A file of 3 GiB that takes no disk, beginning with `start`.
  auto sparse = [](const fs::path& p, const std::vector<uint8_t>& start) {
    spill(p, start);
    // Growing the file fills it with zeros that need not be stored. The shift is done in 64 bits
    // because 3221225472, the size the messages quote, does not fit an int.
    fs::resize_file(p, uint64_t{3} << 30);
    return p.string();
  };
  // Opening a pipe for reading waits for a writer and none comes here, so the tool must look at
  // the kind of file first or the test would hang.
  auto fifo = [](const fs::path& p) {
    // Throwing fails the test at once, so a pipe that was never made is not mistaken for a wrong
    // message.
    if (::mkfifo(p.c_str(), 0600) != 0) throw std::runtime_error("no pipe made at " + p.string());
    return p.string();
  };
  // Put at the start of the oversized picture so that it looks like a PNG and its size is what
  // gets it refused.
  const std::vector<uint8_t> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return {
      {"a device as a frame file", [](McsTool&, const fs::path&) {
         // This device never reaches an end, so a tool that read until the end of the file would
         // not return.
         return std::vector<std::string>{"info", "/dev/zero"};
       }, "cannot read /dev/zero: it is a device"},
      {"a pipe as a palette file", [=](McsTool& t, const fs::path& out) {
         return std::vector<std::string>{"palette", fifo(t.dir_ / "pipe.mcc"), out.string()};
       }, "pipe.mcc: it is a pipe"},
      {"a pipe as a picture", [=](McsTool& t, const fs::path& out) {
         return std::vector<std::string>{"from-png", fifo(t.dir_ / "pipe.png"), out.string()};
       }, "pipe.png: it is a pipe"},
      {"a frame file of 3 GiB", [=](McsTool& t, const fs::path&) {
         return std::vector<std::string>{"info", sparse(t.dir_ / "BIG.MCS", {})};
       }, "BIG.MCS is 3221225472 bytes; a frame file has at most 65540"},
      {"a palette file of 3 GiB", [=](McsTool& t, const fs::path& out) {
         return std::vector<std::string>{"palette", sparse(t.dir_ / "BIG.MCC", {}), out.string()};
       }, "BIG.MCC is 3221225472 bytes; a palette file has at most 768"},
      {"a screen file of 3 GiB", [=](McsTool& t, const fs::path& out) {
         return std::vector<std::string>{"screen", sparse(t.dir_ / "BIG.SCR", {}), out.string()};
       }, "BIG.SCR is 3221225472 bytes; a raw screen file or PCX picture has at most 128897"},
      {"a PNG of 3 GiB", [=](McsTool& t, const fs::path& out) {
         return std::vector<std::string>{"from-png", sparse(t.dir_ / "big.png", png_signature), out.string()};
       }, "big.png is 3221225472 bytes; a PNG picture has at most 268435456"},
      {"missing input", [](McsTool& t, const fs::path& out) {
         return std::vector<std::string>{"from-png", (t.dir_ / "nowhere.png").string(), out.string()};
       }, "nowhere.png: there is no such file"},
      {"not indexed", [=](McsTool& t, const fs::path& out) {
         rgb_png(t.dir_ / "rgb.png", 4, 4, 2);
         return std::vector<std::string>{"from-png", (t.dir_ / "rgb.png").string(), out.string()};
       }, "rgb.png is not an indexed PNG"},
      {"too many colours", [=](McsTool& t, const fs::path& out) {
         // 20 by 20 is 400 pixels with 400 colours, each used once. With only two colours, as in
         // the case above, the complaint is about the PNG's kind instead.
         rgb_png(t.dir_ / "many.png", 20, 20, 400);
         return std::vector<std::string>{"from-png", (t.dir_ / "many.png").string(), out.string()};
       }, "many.png has 400 colours; a frame or palette takes at most 256"},
      {"too large", [](McsTool& t, const fs::path& out) {
         support::write_png_indexed(t.dir_ / "big.png", 256, 256, std::vector<uint8_t>(65536, 3),
                                    std::vector<support::Rgb>(4));
         return std::vector<std::string>{"from-png", (t.dir_ / "big.png").string(), out.string()};
       }, "big.png: is 256 by 256 pixels, larger than a frame can hold"},
      {"damaged frame file", [](McsTool& t, const fs::path& out) {
         lib::SpriteSetFile set;
         set.frames.push_back({4, 4, 0, 0, 0, 0, 0, std::vector<uint8_t>(16, 5)});
         std::vector<uint8_t> bytes = lib::encode_sprite_file(set);
         // The pixels come last in the file, so the header still promises 16 of them while 13 are
         // left.
         bytes.resize(bytes.size() - 3);
         spill(t.dir_ / "CUT.MCS", bytes);
         // The palette here is a good one, which leaves the frame file as the only thing to
         // refuse.
         return std::vector<std::string>{"to-png", (t.dir_ / "CUT.MCS").string(), "--palette",
                                         t.palette_file().string(), out.string()};
       }, "CUT.MCS is not a valid frame file"},
      {"short palette file", [](McsTool& t, const fs::path& out) {
         spill(t.dir_ / "SHORT.MCC", std::vector<uint8_t>(700, 1));
         return std::vector<std::string>{"palette", (t.dir_ / "SHORT.MCC").string(), out.string()};
       }, "SHORT.MCC is not a palette file: it has 700 bytes, not the 768 of a palette file"},
      {"a header claiming a huge picture", [](McsTool& t, const fs::path& out) {
         // That is 900 million pixels against a limit of 16777216, claimed by a file that holds
         // four. The refusal has to come from the header, before memory is set aside for the
         // picture.
         png_claiming(t.dir_ / "huge.png", 30000, 30000);
         return std::vector<std::string>{"from-png", (t.dir_ / "huge.png").string(), out.string()};
       }, "huge.png is 30000 by 30000 pixels; a picture of at most 16777216 pixels can be read"},
      {"a header claiming a million by a million", [](McsTool& t, const fs::path& out) {
         // The product, 10 to the 12th, does not fit in 32 bits, so the size check must not be
         // done in that width. This case goes through the screen command, where the one above uses
         // from-png.
         png_claiming(t.dir_ / "vast.png", 1000000, 1000000);
         return std::vector<std::string>{"screen", (t.dir_ / "vast.png").string(), out.string()};
       }, "vast.png is 1000000 by 1000000 pixels"},
      {"a PNG cut short", [](McsTool& t, const fs::path& out) {
         // The tool makes a sound PNG itself, which is then cut in half; the header survives and
         // the picture data does not.
         t.run({"palette", t.palette_file().string(), (t.dir_ / "whole.png").string()});
         std::vector<uint8_t> bytes = slurp(t.dir_ / "whole.png");
         bytes.resize(bytes.size() / 2);
         spill(t.dir_ / "cut.png", bytes);
         fs::remove(t.dir_ / "whole.png");
         return std::vector<std::string>{"palette", (t.dir_ / "cut.png").string(), out.string()};
       }, "cut.png is not a valid PNG file: the file ends before its picture does"},
  };
}

// The output file exists beforehand in every case, even for commands such as info that are not
// given it.
TEST_P(McsToolRefuses, WithItsMessageAndNothingOverwritten) {
  const Refusal& refusal = GetParam();
  SCOPED_TRACE(refusal.name);
  const fs::path out = at("existing.out");
  const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
  spill(out, precious);
  // This call creates the input files, so it has to come before the listing or they would count as
  // leftovers of the tool.
  const std::vector<std::string> args = refusal.args(*this, out);
  const std::vector<std::string> before = listing();

  const Outcome r = run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(refusal.message), std::string::npos) << r.err;
  EXPECT_EQ(slurp(out), precious);
  EXPECT_EQ(listing(), before);  // no half-written temporary left behind
}

// Each case named after its refusal, in letters and digits as test names must be.
std::string refusal_test_name(const ::testing::TestParamInfo<Refusal>& info) {
  std::string name;
  // The cast matters because isalnum is undefined for negative values, which a plain char can
  // have. As an example, "a pipe as a picture" becomes a_pipe_as_a_picture.
  for (const char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, McsToolRefuses, ::testing::ValuesIn(refusals()), refusal_test_name);

// Outputs that cannot be written are refused by name, and nothing that was there is lost.
TEST_F(McsTool, OutputsThatCannotBeWrittenAreNamedInTheMessage) {
  const fs::path pal = palette_file();
  fs::create_directories(at("isdir"));
  Outcome r = run({"palette", pal.string(), at("isdir").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write " + at("isdir").string() + ": it is a directory"), std::string::npos) << r.err;
  // The directory must not have been replaced by a file of that name.
  EXPECT_TRUE(fs::is_directory(at("isdir")));

  // The parent folder does not exist, and the tool is expected to say so and not to create it.
  r = run({"palette", pal.string(), at("nowhere/out.png").string()});
  EXPECT_NE(r.err.find("cannot write " + at("nowhere/out.png").string() + ": there is no folder"), std::string::npos)
      << r.err;

  // The two sheet runs fail on their input, not their output: first a file where a folder belongs,
  // then a folder that is not there.
  r = run({"sheet", pal.string(), at("sheet.png").string()});
  EXPECT_NE(r.err.find(pal.string() + " is a file; sheet takes a folder of frame files"), std::string::npos) << r.err;
  r = run({"sheet", at("gone").string(), at("sheet.png").string()});
  EXPECT_NE(r.err.find("cannot list " + at("gone").string() + ": there is no such folder"), std::string::npos) << r.err;
}

// A disk that takes no more (here a file size limit, which fails the write the same way) is reported
// under the output's name, and the output keeps what it held.
TEST_F(McsTool, AWriteThatFailsNamesTheOutputAndKeepsTheOldOne) {
  const fs::path pal = palette_file();
  const std::vector<uint8_t> precious = {'o', 'l', 'd'};
  spill(at("swatch.png"), precious);
  // Taken with the old output in place, so that a temporary file left after the failure would show
  // as an extra name.
  const std::vector<std::string> before = listing();
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the tool can report.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The swatch carries 256 palette entries of three bytes, so it cannot fit in 200 and the write
  // fails partway. Only the soft limit is lowered, since an ordinary process may raise that again
  // up to the hard one.
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Outcome r = run({"palette", pal.string(), at("swatch.png").string()});
  // The limit and the signal setting belong to the whole process, so both are put back before any
  // check can leave the test. The limit goes first, while the signal is still ignored.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write " + at("swatch.png").string()), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(".part"), std::string::npos) << "the temporary name is not the user's: " << r.err;
  EXPECT_EQ(slurp(at("swatch.png")), precious);
  EXPECT_EQ(listing(), before);
}

TEST_F(McsTool, BadCommandLinesAreUsageErrorsNamingTheFault) {
  const struct {
    std::vector<std::string> args;
    std::string message;
    std::string help;  // the --help the message points at
  } cases[] = {
      {{}, "mcstool: no command given", "mcstool"},
      {{"nonsense"}, "mcstool: no command 'nonsense'", "mcstool"},
      {{"info"}, "mcstool: FILE.MCS is required", "mcstool info"},
      {{"from-png", "a.png", "--offset", "1", "B.MCS"}, "mcstool: --offset: takes X,Y, not '1'", "mcstool from-png"},
      {{"from-png", "a.png", "--offset=1,y", "B.MCS"}, "mcstool: --offset: the y offset must be a whole number",
       "mcstool from-png"},
      {{"to-png", "A.MCS", "--colour", "3", "b.png"}, "mcstool: unknown option --colour", "mcstool to-png"},
      {{"to-png", "A.MCS", "--frame=-1", "b.png"}, "mcstool: --frame: a whole number from 0 to 4095, not '-1'",
       "mcstool to-png"},
      {{"sheet", "D", "--scale"}, "mcstool: --scale needs a value", "mcstool sheet"},
      {{"help", "nonsense"}, "mcstool: no command 'nonsense'", "mcstool help"},
  };
  // None of the files named in the cases is made, so status 2 also shows that the command line is
  // judged before any input is opened.
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    // Searching backwards from position 0 can match only at the start, so the message must open
    // the error text.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Try '" + c.help + " --help'"), std::string::npos) << r.err;
    // Usage errors go to the error stream alone, which keeps them out of output that is piped
    // onwards.
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(listing(), std::vector<std::string>{});
}

}  // namespace
