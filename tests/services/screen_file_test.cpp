// Raw screen files and PCX pictures between the draw page, palette buffer 0 and the drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "services/file.h"
#include "services/pal.h"
#include "services/screen_file.h"
#include "support/error.h"
#include "support/png.h"
#include "tests/services/drive_fixture.h"
#include "tests/fixtures/pcx_encoder.h"
#include "runtime/vga_ports.h"
#include "video/scr.h"

namespace {

using testing_drive::read_host;
using testing_drive::write_host;

// Tests saving and loading the draw page with palette buffer 0, as raw screen files and as PCX
// pictures. The fixture fills video memory and the palette with known patterns, a test writes or
// saves a host file and runs the loader, and the result is compared with the file and with a
// snapshot taken before. A raw file is 768 palette bytes followed by 16000 bytes for each of the
// four planes; PCX data is a run-coded row of 64000 pixels, a marker byte and 768 palette bytes.
// The snapshot has to be taken after the patterns are filled in and before the load.
constexpr uint32_t kPlaneBytes = pc::Vga::kPlaneSize;

// The display in its unchained form, palette buffer 0 in the far heap with guard bytes around it.
class ScreenFileTest : public testing_drive::DriveTest {
 protected:
  static constexpr uint16_t kGuard = 32;

  ScreenFileTest() {
    lib::ScrInit();
    // Fills the guards and the buffer alike. set_palette() stays below 64, so 0x5D cannot be
    // confused with its values.
    machine().memory().fill(palette_area, lib::kPaletteBytes + 2 * kGuard, 0x5D);
    lib::PalSetBuffers(buffer0, buffer1);
  }

  pc::Vga& vga() { return machine().vga(); }
  uint16_t draw_offset() const { return prog.scr.draw_offset; }
  // Every byte of every plane, each plane set apart by its own pattern.
  void fill_planes(uint8_t seed) {
    for (unsigned p = 0; p < 4; ++p) {
      // i * 7 alone repeats every 256 bytes; the i / 251 term breaks that, so data misplaced by a
      // multiple of 256 still shows. The 61 per plane exposes swapped planes.
      for (uint32_t i = 0; i < kPlaneBytes; ++i) vga().plane(p)[i] = static_cast<uint8_t>(i * 7 + p * 61 + seed + i / 251);
    }
  }
  // Returns copies, so the result stays as a snapshot while later calls change video memory.
  std::array<pc::Vga::Plane, 4> planes() { return {vga().plane(0), vga().plane(1), vga().plane(2), vga().plane(3)}; }
  std::vector<uint8_t> palette() {
    std::vector<uint8_t> bytes(lib::kPaletteBytes);
    machine().memory().read_block(buffer0, bytes);
    return bytes;
  }
  void set_palette(uint8_t seed) {
    for (uint16_t i = 0; i < lib::kPaletteBytes; ++i) {
      machine().memory().write8(buffer0.advanced(i), static_cast<uint8_t>((i * 5 + seed) % 64));
    }
  }
  // k counts pixels row by row, y * 320 + x. Four neighbours share one offset, one in each plane:
  // x 5, y 1 is k = 325, found in plane 1 at byte 81 of the page.
  uint8_t pixel(uint32_t k) { return vga().plane(k % 4)[static_cast<uint16_t>(draw_offset() + k / 4)]; }
  // Whether anything outside the draw page's 16000 bytes per plane and buffer 0 changed.
  void expect_only_page_and_buffer_changed(const std::array<pc::Vga::Plane, 4>& before) {
    // A page starts every 0x4000 bytes but shows only 16000, so the 384 spare bytes after it count
    // as outside and must not change.
    const uint32_t page_start = draw_offset(), page_end = page_start + lib::kPageBytes;  // pages never wrap
    for (unsigned p = 0; p < 4; ++p) {
      const pc::Vga::Plane& now = vga().plane(p);
      for (auto [from, to] : {std::pair<uint32_t, uint32_t>{0, page_start}, {page_end, kPlaneBytes}}) {
        const auto differs = std::mismatch(now.begin() + from, now.begin() + to, before[p].begin() + from);
        // A failed ASSERT returns from this helper only; the calling test runs on, though it is
        // marked as failed.
        ASSERT_EQ(differs.first, now.begin() + to) << "plane " << p << " byte " << (differs.first - now.begin());
      }
    }
    for (uint16_t i = 0; i < kGuard; ++i) {
      ASSERT_EQ(machine().memory().read8(palette_area.advanced(i)), 0x5D) << "before buffer 0";
      ASSERT_EQ(machine().memory().read8(buffer0.advanced(lib::kPaletteBytes + i)), 0x5D) << "after buffer 0";
    }
  }

  // buffer0 is computed from palette_area, so this order of declaration must be kept.
  pc::FarBuffer palette_area = block(lib::kPaletteBytes + 2 * kGuard);
  pc::FarBuffer buffer0 = palette_area.advanced(kGuard);
  pc::FarBuffer buffer1 = block(lib::kPaletteBytes);
};

TEST_F(ScreenFileTest, SavedPictureComesBackByteForByte) {
  lib::ScrSetDrawPage(1);
  lib::ScrSetShowPage(0);
  fill_planes(3);
  set_palette(9);
  const std::vector<uint8_t> saved_palette = palette();
  lib::ScrSaveFile(name("SHOT.SCR"));
  EXPECT_EQ(vga().graphics().read_map_select(), 3) << "left on the last plane read";
  EXPECT_EQ(vga().sequencer().map_mask(), 0x0F);

  const std::string file = read_host(root / "SHOT.SCR");
  // 768 palette bytes and 4 planes of 16000 make 64768.
  ASSERT_EQ(file.size(), 64768u);
  EXPECT_TRUE(std::equal(saved_palette.begin(), saved_palette.end(), reinterpret_cast<const uint8_t*>(file.data())));
  for (unsigned p = 0; p < 4; ++p) {
    for (uint16_t i = 0; i < lib::kPageBytes; ++i) {
      // Page 1 starts at 0x4000 in every plane, and the file stores the planes one after another,
      // not pixel by pixel.
      ASSERT_EQ(static_cast<uint8_t>(file[768 + p * 16000 + i]), vga().plane(p)[0x4000 + i]) << p << " " << i;
    }
  }

  const auto picture = planes();
  // Spoils the draw page and the palette after the save, so the comparison below can pass only if
  // the load really brings them back. x % 200 keeps the plotted points within the rows.
  lib::ScrClear(0x21);
  for (int16_t x = 0; x < 320; x += 3) lib::ScrPlot(x, static_cast<int16_t>(x % 200), 0x0044);
  set_palette(40);
  lib::ScrLoadFile(name("SHOT.SCR"));
  EXPECT_EQ(planes(), picture);
  EXPECT_EQ(palette(), saved_palette);
  EXPECT_EQ(vga().sequencer().map_mask(), 0x0F);
  EXPECT_EQ(vga().crtc().start_address(), 0) << "page 0 stays on show";
  EXPECT_EQ(lib::ScrGetDrawPage(), 1);
  EXPECT_EQ(lib::ScrGetShowPage(), 0);
}

TEST_F(ScreenFileTest, ShortRawFilesLoadWhatTheyHold) {
  // Each size is cut at a telling place: 16768 is the palette and one whole plane, 16768 + 5000
  // stops inside plane 1, 64767 lacks just the last byte, and 500 ends within the palette.
  struct Case {
    size_t size;
    size_t palette_bytes;
    std::array<size_t, 4> plane_bytes;
  } cases[] = {
      {16768, 768, {16000, 0, 0, 0}},
      {16768 + 5000, 768, {16000, 5000, 0, 0}},
      {64768 - 1, 768, {16000, 16000, 16000, 15999}},
      {500, 500, {0, 0, 0, 0}},
      {0, 0, {0, 0, 0, 0}},
  };
  lib::ScrSetDrawPage(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string file(c.size, '\0');
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 13 + i / 700);
    write_host(root / "PART.SCR", file);
    fill_planes(static_cast<uint8_t>(c.size));
    set_palette(1);
    const auto before = planes();
    const std::vector<uint8_t> old_palette = palette();
    lib::ScrLoadFile(name("PART.SCR"));
    const std::vector<uint8_t> now = palette();
    for (size_t i = 0; i < now.size(); ++i) {
      ASSERT_EQ(now[i], i < c.palette_bytes ? static_cast<uint8_t>(file[i]) : old_palette[i]) << i;
    }
    for (unsigned p = 0; p < 4; ++p) {
      for (uint16_t i = 0; i < lib::kPageBytes; ++i) {
        // Bytes past the end of the file keep their old value. The test on plane_bytes comes
        // first, so file is not indexed beyond its size.
        const uint8_t expected = i < c.plane_bytes[p] ? static_cast<uint8_t>(file[768 + p * 16000 + i]) : before[p][0x8000 + i];
        ASSERT_EQ(vga().plane(p)[0x8000 + i], expected) << "plane " << p << " byte " << i;
      }
    }
    expect_only_page_and_buffer_changed(before);
    EXPECT_EQ(vga().sequencer().map_mask(), 0x0F);
  }
}

TEST_F(ScreenFileTest, MissingFilesChangeNothingAndLeaveNoFile) {
  fill_planes(5);
  set_palette(5);
  const auto before = planes();
  const std::vector<uint8_t> old_palette = palette();
  // A mask other than 0x0F is set first, since otherwise nothing would show whether the load wrote
  // it.
  lib::set_map_mask(machine(), 0x03);
  lib::ScrLoadFile(name("NONE.SCR"));
  EXPECT_EQ(vga().sequencer().map_mask(), 0x0F) << "the raw load sets the mask even when it opened nothing";
  lib::set_map_mask(machine(), 0x03);
  // A PCX load that finds its file leaves the index on the map mask register. An index still on
  // memory mode therefore shows that the loader gave up before touching the sequencer.
  machine().out8(pc::ports::kSequencerIndex, pc::Sequencer::kMemoryMode);
  lib::ScrLoadPcx(name("NONE.PCX"));
  EXPECT_EQ(vga().sequencer().selected(), pc::Sequencer::kMemoryMode) << "no register was written";
  EXPECT_EQ(vga().sequencer().map_mask(), 0x03);
  // The folder does not exist, so the save cannot create its file, yet it still changes the mask
  // from 0x03 to 0x0F.
  lib::ScrSaveFile(name("NODIR\\SHOT.SCR"));
  EXPECT_EQ(vga().sequencer().map_mask(), 0x0F);
  EXPECT_EQ(planes(), before);
  EXPECT_EQ(palette(), old_palette);
  EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(ScreenFileTest, SaveCutsAnExistingFile) {
  // Longer than a screen file, so the old tail would remain if the save only wrote over the
  // beginning.
  write_host(root / "SHOT.SCR", std::string(100000, 'x'));
  lib::ScrSaveFile(name("SHOT.SCR"));
  EXPECT_EQ(std::filesystem::file_size(root / "SHOT.SCR"), 64768u);
}

// A PCX file: a 128-byte header that the loader skips, then the bytes given.
std::string pcx(const std::vector<uint8_t>& after_header) {
  // The header is filled with one meaningless value, so a loader that relied on its size or depth
  // fields would go wrong here.
  std::string file(128, '\x77');
  file.append(after_header.begin(), after_header.end());
  return file;
}

// Runs of 63 (and one shorter) of value, count pixels in all.
void append_runs(std::vector<uint8_t>& stream, uint32_t count, uint8_t value) {
  // A count byte has six bits for the length, hence the limit of 63: 130 pixels become runs of 63,
  // 63 and 4. The value follows its count byte, so it may itself be 0xC0 or more.
  for (; count > 0; count -= std::min<uint32_t>(count, 63)) {
    stream.push_back(static_cast<uint8_t>(0xC0 | std::min<uint32_t>(count, 63)));
    stream.push_back(value);
  }
}

std::vector<uint8_t> test_palette_bytes() {
  std::vector<uint8_t> bytes(768);
  // Starts 255, 252, 249 and wraps modulo 256. The values use all eight bits, so a palette copied
  // without the shift to six bits would not match.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(255 - i * 3);
  return bytes;
}

TEST_F(ScreenFileTest, PcxRunBytesAndPaletteShift) {
  // Makes five pixels: C2 05 is two of 5, 3F stands for itself, C1 C7 is one of 0xC7, which needs
  // a run because bytes from 0xC0 up are counts, C0 09 is a run of none whose value is still
  // consumed, and 07 stands for itself.
  std::vector<uint8_t> stream = {0xC2, 0x05, 0x3F, 0xC1, 0xC7, 0xC0, 0x09, 0x07};
  append_runs(stream, 64000 - 5, 0x11);
  stream.push_back(0x0C);
  std::vector<uint8_t> palette_bytes = test_palette_bytes();
  // Shifted right by two these give 63, 1 and 0; the 3 shows that the low bits are dropped, not
  // rounded.
  palette_bytes[0] = 255, palette_bytes[1] = 4, palette_bytes[2] = 3;
  stream.insert(stream.end(), palette_bytes.begin(), palette_bytes.end());
  write_host(root / "RUNS.PCX", pcx(stream));
  lib::ScrSetDrawPage(1);
  lib::ScrLoadPcx(name("RUNS.PCX"));
  EXPECT_EQ((std::vector<uint8_t>{pixel(0), pixel(1), pixel(2), pixel(3), pixel(4), pixel(5)}),
            (std::vector<uint8_t>{5, 5, 63, 0xC7, 7, 0x11}));
  EXPECT_EQ(pixel(63999), 0x11);
  const std::vector<uint8_t> loaded = palette();
  EXPECT_EQ((std::vector<uint8_t>(loaded.begin(), loaded.begin() + 3)), (std::vector<uint8_t>{63, 1, 0}));
  for (size_t i = 3; i < 768; ++i) ASSERT_EQ(loaded[i], palette_bytes[i] >> 2) << i;
  // Pixel 63999 lies in plane 3, whose bit is 0x08 in the low half of the mask.
  EXPECT_EQ(vga().sequencer().map_mask(), 0x88) << "left at the plane of the last pixel";
  EXPECT_EQ(vga().sequencer().selected(), pc::Sequencer::kMapMask);
}

// The loader's read byte is the program's from the start: a data segment filled since stops nothing.
TEST_F(ScreenFileTest, PcxLoadsAndClosesItsFileWhenTheDataSegmentIsFull) {
  std::vector<uint8_t> stream;
  append_runs(stream, 64000, 0x2B);
  stream.push_back(0x0C);
  const std::vector<uint8_t> palette_bytes = test_palette_bytes();
  stream.insert(stream.end(), palette_bytes.begin(), palette_bytes.end());
  write_host(root / "FULL.PCX", pcx(stream));
  // The name is made before the segment is filled, so name() is not needed once there is no room
  // left.
  const pc::FarBuffer picture = name("FULL.PCX");
  // Each size is allocated until it fails and then halved, down to single bytes, so no gap is left
  // over.
  for (uint16_t size = 0x8000; size > 0; size /= 2) {
    try {
      while (true) machine().data().allocate(size);
    } catch (const korvath::Error&) {
    }
  }
  ASSERT_THROW(machine().data().allocate(1), korvath::Error);

  ASSERT_NO_THROW(lib::ScrLoadPcx(picture));
  EXPECT_EQ(pixel(0), 0x2B);
  EXPECT_EQ(pixel(63999), 0x2B);
  EXPECT_EQ(palette()[767], palette_bytes[767] >> 2);
  // DOS gives out the lowest free handle and keeps 0 to 4 for the standard devices, so a leaked
  // handle would make this 6.
  EXPECT_EQ(lib::file_open_result(picture, 0).value, 5) << "the picture's handle was given back";
}

TEST_F(ScreenFileTest, PcxRunIsCutAtTheLastPixel) {
  std::vector<uint8_t> stream;
  // Leaves exactly two pixels, 63998 and 63999, for the run of five that follows.
  append_runs(stream, 63998, 0x10);
  stream.insert(stream.end(), {0xC5, 0x22});  // five pixels wanted, two fit
  stream.push_back(0xAA);                     // taken as the marker
  const std::vector<uint8_t> palette_bytes = test_palette_bytes();
  stream.insert(stream.end(), palette_bytes.begin(), palette_bytes.end());
  write_host(root / "CUT.PCX", pcx(stream));
  fill_planes(1);
  const auto before = planes();
  lib::ScrLoadPcx(name("CUT.PCX"));
  EXPECT_EQ(pixel(63997), 0x10);
  EXPECT_EQ(pixel(63998), 0x22);
  EXPECT_EQ(pixel(63999), 0x22);
  const std::vector<uint8_t> loaded = palette();
  // The three surplus pixels are dropped and one byte is skipped whatever its value. If the run's
  // rest or the marker were handled otherwise, every palette byte would be out of step.
  for (size_t i = 0; i < 768; ++i) ASSERT_EQ(loaded[i], palette_bytes[i] >> 2) << i;
  expect_only_page_and_buffer_changed(before);
}

// Whatever the file holds, the loader ends, reads the missing bytes as 0 and writes only the draw page
// and buffer 0.
TEST_F(ScreenFileTest, PcxOfAnyContentStaysInsideThePageAndTheBuffer) {
  // The fixed seed gives the same garbage on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  auto garbage = [&](size_t n) {
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
  };
  std::vector<uint8_t> small_picture;  // a 40 by 25 picture, which runs on into its palette and the end
  append_runs(small_picture, 1000, 0x33);
  small_picture.push_back(0x0C);
  const std::vector<uint8_t> small_palette = test_palette_bytes();
  small_picture.insert(small_picture.end(), small_palette.begin(), small_palette.end());
  // Some cases are bound to end early: 300 bytes hold at most 150 runs of 63, or 9450 pixels. In
  // the case of zero-length runs, 50000 pairs yield no pixel at all, and only the zeros read past
  // the end, each a pixel of its own, let the loader finish.
  struct Case {
    const char* what;
    std::string file;
    bool ends_early;  // the file ends before the pixels do: the rest is 0
  } cases[] = {
      {"empty", "", true},
      {"header only", pcx({}), true},
      {"short garbage", pcx(garbage(300)), true},
      {"long garbage", pcx(garbage(300000)), false},
      {"zero-length runs only", pcx(std::vector<uint8_t>(100000, 0xC0)), true},
      {"small picture", pcx(small_picture), true},
  };
  lib::ScrSetDrawPage(3);  // the last page: its 384 spare bytes are the end of every plane
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_host(root / "ANY.PCX", c.file);
    fill_planes(static_cast<uint8_t>(c.file.size()));
    set_palette(7);
    const auto before = planes();
    lib::ScrLoadPcx(name("ANY.PCX"));
    expect_only_page_and_buffer_changed(before);
    // When the pixels have used up the file, nothing is left for the palette either, so all 768
    // bytes come out as 0.
    if (c.ends_early) {
      EXPECT_EQ(pixel(63999), 0);
      EXPECT_EQ(palette(), std::vector<uint8_t>(768, 0));
    }
  }
}

// Bands of runs, an 'F' in a colour above 0xC0 and a band where every pixel differs from its neighbour;
// all 256 colours in use, each distinct.
struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(64000);
  std::vector<support::Rgb> colours = std::vector<support::Rgb>(256);
  Picture() {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        uint8_t v = static_cast<uint8_t>(x / 5 + (y / 7) * 3);
        // Neighbours in these ten rows differ by 13, so the encoder finds no runs to shorten.
        if (y >= 100 && y < 110) v = static_cast<uint8_t>(x * 13 + y * 7);
        const bool f = x >= 20 && x < 26 && y >= 20 && y < 60;
        const bool f_bars = (y >= 20 && y < 26 && x >= 20 && x < 50) || (y >= 36 && y < 42 && x >= 20 && x < 40);
        // Drawn last, so the letter covers the bands. 0xC3 would be taken for a count if written
        // bare, and the letter's shape shows a picture that is mirrored or turned.
        if (f || f_bars) v = 0xC3;
        pixels[static_cast<size_t>(y) * 320 + x] = v;
      }
    }
    // Red alone makes the colours distinct, and the three components follow different rules, so
    // swapped components show.
    for (int i = 0; i < 256; ++i) colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 37 + 11)};
  }
};

TEST_F(ScreenFileTest, RealPcxLoadsPixelForPixel) {
  const Picture picture;
  const std::string file = testing_pcx::encode(picture.pixels, picture.colours);
  // The limit is the header, one byte for each pixel, and the marker with its palette. Only runs
  // can bring the file below that.
  ASSERT_LT(file.size(), 128u + 64000u + 769u) << "the picture has runs to encode";
  write_host(root / "REAL.PCX", file);
  lib::ScrSetDrawPage(2);
  fill_planes(0);
  const auto before = planes();
  lib::ScrLoadPcx(name("REAL.PCX"));
  for (uint32_t k = 0; k < 64000; ++k) ASSERT_EQ(pixel(k), picture.pixels[k]) << "x " << k % 320 << " y " << k / 320;
  const std::vector<uint8_t> loaded = palette();
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(loaded[i * 3 + c], picture.colours[i][c] >> 2) << i << " " << c;
  }
  expect_only_page_and_buffer_changed(before);
  lib::ScrSetShowPage(2);
  lib::PalApply(0);
  // Carries one colour through file, buffer and DAC: 0xC3 is 195, so red is 195 >> 2 = 48, green
  // 60 >> 2 = 15, and blue, 7226 modulo 256 = 58, gives 14.
  EXPECT_EQ(vga().dac().colour(0xC3), (pc::DacColour{0xC3 >> 2, (255 - 0xC3) >> 2, static_cast<uint8_t>(0xC3 * 37 + 11) >> 2}));
}

// The same picture as ImageMagick's convert writes it; its palette order is its own, so the colours
// of the pixels are compared.
TEST_F(ScreenFileTest, PcxFromImageMagickLoads) {
  const Picture picture;
  support::write_png_indexed(root / "in.png", 320, 200, picture.pixels, picture.colours);
  const std::string command = "convert '" + (root / "in.png").string() + "' -type Palette 'PCX:" +
                              (root / "MAGICK.PCX").string() + "' >/dev/null 2>&1";
  // The exit status alone is not trusted: the file must also be there, or the test is skipped and
  // not failed.
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(root / "MAGICK.PCX")) {
    GTEST_SKIP() << "ImageMagick's convert is not installed, or cannot write PCX here";
  }
  const std::string file = read_host(root / "MAGICK.PCX");
  // Must pass before the header bytes 3 and 65 are looked at.
  ASSERT_GE(file.size(), 128u);
  ASSERT_EQ(file[3], 8) << "8 bits a pixel";
  ASSERT_EQ(file[65], 1) << "one plane";
  lib::ScrLoadPcx(name("MAGICK.PCX"));
  const std::vector<uint8_t> loaded = palette();
  for (uint32_t k = 0; k < 64000; ++k) {
    const uint8_t index = pixel(k);
    const support::Rgb& want = picture.colours[picture.pixels[k]];
    // Both sides are compared as six-bit colours, looked up through their own palettes, so a
    // renumbered palette still passes if every pixel shows the right colour.
    for (int c = 0; c < 3; ++c) ASSERT_EQ(loaded[index * 3 + c], want[c] >> 2) << "x " << k % 320 << " y " << k / 320;
  }
}

}  // namespace
