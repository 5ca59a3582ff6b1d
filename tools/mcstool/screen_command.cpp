// screen: raw screen files and PCX pictures checked and shown by our picture helper through the
// library's own loaders, and raw screen files written by its saver. The library runs on a modelled PC
// whose drive C: is a scratch directory holding the file under a plain DOS name.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "helpers/pictures.h"
#include "platform/vga_mode.h"
#include "runtime/program.h"
#include "services/pal.h"
#include "services/screen_file.h"
#include "tools/mcstool/commands.h"
#include "tools/mcstool/files.h"
#include "support/english.h"
#include "support/system_reason.h"
#include "video/scr.h"

namespace tools {
namespace {

constexpr size_t kRawScreenBytes = kPaletteBytes + 4 * lib::kPageBytes;
constexpr size_t kPcxHeaderBytes = 128;
// A PCX picture as the loader reads it: the header, at most two bytes for each of its 64,000 pixels
// (a value of 0xC0 or more is written as a run of one), the marker and the palette.
constexpr size_t kLargestPcxBytes = kPcxHeaderBytes + 2 * pc::kScreenPixels + 1 + kPaletteBytes;
constexpr support::InputLimit kScreenFileLimit{kLargestPcxBytes, "a raw screen file or PCX picture"};
constexpr const char* kDosName = "SCREEN.DAT";

class ScratchDrive {
 public:
  // A folder of an unpredictable name that mkdtemp makes for us alone, so nobody can have put a link there.
  ScratchDrive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mcstool-drive-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      throw ToolError("cannot make a scratch folder in " + std::filesystem::temp_directory_path().string() + ": " +
                      support::system_reason(errno));
    }
    dir_ = pattern;
  }
  ~ScratchDrive() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ScratchDrive(const ScratchDrive&) = delete;
  ScratchDrive& operator=(const ScratchDrive&) = delete;
  const path& dir() const { return dir_; }

 private:
  path dir_;
};

// A program on a PC in mode 0x13, unchained by ScrInit, drawing on page 0, with its two palette buffers.
class ScreenProgram {
 public:
  explicit ScreenProgram(const path& drive) : program_(config(drive)) {
    pc::Registers mode;
    mode.ax = 0x0013;
    program_.machine.int10(mode);
    lib::ScrInit();
    lib::ScrSetDrawPage(0);
    const auto buffer0 = program_.machine.far_heap().allocate_zeroed(kPaletteBytes);
    const auto buffer1 = program_.machine.far_heap().allocate_zeroed(kPaletteBytes);
    if (!buffer0 || !buffer1) throw ToolError("the modelled PC has no memory for the palette buffers");
    lib::PalSetBuffers(*buffer0, *buffer1);
    name_ = program_.machine.data().make_name(kDosName);
  }

  pc::FarBuffer name() const { return name_; }

  Palette palette() {
    Palette out;
    program_.machine.memory().read_block(lib::palette_buffer(0), out);
    return out;
  }
  void set_palette(const Palette& palette) { program_.machine.memory().write_block(lib::palette_buffer(0), palette); }

  // Pixel (x, y) of page 0 lies in plane x mod 4.
  std::vector<uint8_t> page() {
    std::vector<uint8_t> pixels(pc::kScreenPixels);
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) {
        pixels[static_cast<size_t>(y) * pc::kScreenWidth + x] = program_.machine.vga().plane(x % 4)[lib::pixel_address(0, static_cast<int16_t>(x), static_cast<int16_t>(y))];
      }
    }
    return pixels;
  }
  void set_page(const std::vector<uint8_t>& pixels) {
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      for (int x = 0; x < pc::kScreenWidth; ++x) {
        lib::ScrPlot(static_cast<int16_t>(x), static_cast<int16_t>(y), pixels[static_cast<size_t>(y) * pc::kScreenWidth + x]);
      }
    }
  }

 private:
  static pc::MachineConfig config(const path& drive) {
    pc::MachineConfig c;
    c.drive_c = drive;
    return c;
  }

  lib::Program program_;
  pc::FarBuffer name_;
};

// The picture is checked under the user's name first, then loaded by the helper that checks it again.
void screen_to_png(const path& input, const std::vector<uint8_t>& bytes, const path& png) {
  lib::check_picture(input.string(), bytes);
  ScratchDrive drive;
  support::write_output(drive.dir() / kDosName, bytes);
  ScreenProgram program(drive.dir());
  lib::load_picture(kDosName);
  const std::vector<uint8_t> pixels = program.page();
  const std::vector<support::Rgb> colours = palette_to_rgb(program.palette());
  support::write_output_with(png, kOutputDash, [&](support::OutputFile& out) {
    support::write_png_indexed(out, pc::kScreenWidth, pc::kScreenHeight, pixels, colours);
  });
}

void png_to_screen(const path& png, const path& output) {
  const support::PngImage image = read_indexed_png(png);
  if (image.width != pc::kScreenWidth || image.height != pc::kScreenHeight) {
    throw ToolError(png.string() + " is " + std::to_string(image.width) + " by " + std::to_string(image.height) +
                    " pixels; a screen file holds a picture of 320 by 200");
  }
  ScratchDrive drive;
  {
    ScreenProgram program(drive.dir());
    program.set_page(image.pixels);
    program.set_palette(palette_from_rgb(image.palette));
    lib::ScrSaveFile(program.name());
  }
  const std::vector<uint8_t> saved = read_input(drive.dir() / kDosName, kScreenFileLimit);
  if (saved.size() != kRawScreenBytes) {
    throw ToolError("the library saved " + std::to_string(saved.size()) + " bytes instead of " +
                    std::to_string(kRawScreenBytes));
  }
  support::write_output(output, saved, kOutputDash);
}

}  // namespace

void command_screen(const path& input, const path& output) {
  if (is_png_input(input)) {
    png_to_screen(input, output);
  } else {
    screen_to_png(input, read_input(input, kScreenFileLimit), output);
  }
}

}  // namespace tools
