// txtpreview: draws a UTF-8 string with TxtPrint on a modelled PC and writes what the draw page
// shows to a PNG, so that screens can be designed with the library's own fonts.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/vga_mode.h"
#include "runtime/program.h"
#include "support/command_line.h"
#include "support/english.h"
#include "support/error.h"
#include "support/output_file.h"
#include "support/png.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"
#include "video/scr.h"

namespace {

// Turns text into a PNG by way of Johab bytes and a Canvas of pixel indices. The modelled screen
// is only 320 pixels wide, so run cuts a long line into pieces, prints each in the same corner of
// the draw page and copies it to its place on the canvas, which may be larger than the screen.
// Widths are measured and the picture size checked before the modelled PC is started. Colours and
// scale come in only at write_scaled. The Scr and Txt calls act on the current Program, so one
// must exist before them.
constexpr const char* kSummary =
    "Renders TEXT (UTF-8) in the built-in 8x16 Latin, 16x16 Hangul and symbol fonts to OUT.png.\n"
    "A newline, or the two characters \\n, starts a new line.\n"
    "Characters with no glyph show as a solid square and are counted on standard error.";

constexpr int kMargin = 4;
constexpr int kLineHeight = 16;
constexpr uint16_t kBackground = 0, kForeground = 1;

struct Options {
  int scale = 1;
  support::Rgb fg{255, 255, 255};
  support::Rgb bg{0, 0, 0};
  std::string text;
  std::string out;
};

// "R,G,B" with each component a whole number from 0 to 255.
std::optional<support::Rgb> read_colour(const std::string& text) {
  support::Rgb colour{};
  size_t start = 0;
  for (size_t k = 0; k < colour.size(); ++k) {
    const size_t comma = text.find(',', start);
    // Each component but the last must be followed by a comma, and the last must not be: "1,2"
    // fails at k = 1 and "1,2,3,4" at k = 2.
    if ((k + 1 < colour.size()) != (comma != std::string::npos)) return std::nullopt;
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // An empty message means the part was accepted; testing it first means stoi sees only a number
    // in range.
    if (!support::whole_number(0, 255)(part).empty()) return std::nullopt;
    colour[k] = static_cast<uint8_t>(std::stoi(part));
    start = comma + 1;
  }
  return colour;
}

CLI::Validator colour_option() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (read_colour(text)) return {};
        return "takes R,G,B, each a whole number from 0 to 255, not '" + text + "'";
      },
      "", "colour");
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  std::string fg = "255,255,255", bg = "0,0,0";
  support::CommandLine line("txtpreview", kSummary);
  CLI::App& app = line.app();
  app.add_option("TEXT", options.text, "the text to draw (after --, it may start with a dash)")->required();
  app.add_option("OUT.png", options.out, "the picture to write (- for standard output)")->required();
  support::add_whole_number(app, "--scale", options.scale, "pixel size, 1 to 16 (default 1)", 1, 16);
  app.add_option("--fg", fg, "text colour, 0 to 255 each (default 255,255,255)")->type_name("R,G,B")->check(colour_option());
  app.add_option("--bg", bg, "background colour (default 0,0,0)")->type_name("R,G,B")->check(colour_option());
  if (!line.parse({argv + 1, argv + argc}, std::cout)) return std::nullopt;
  // Neither result is empty here: the defaults are well formed, and a given value has passed
  // colour_option.
  options.fg = *read_colour(fg);
  options.bg = *read_colour(bg);
  return options;
}

std::vector<std::string> split_lines(const std::string& text) {
  // Starts with one line, so empty text still yields a line, and a newline at the end adds an
  // empty one.
  std::vector<std::string> lines(1);
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n' || (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == 'n')) {
      // Skips the n as well. Two backslashes and an n give one backslash, then a break.
      if (text[k] == '\\') ++k;
      lines.emplace_back();
    } else {
      lines.back().push_back(text[k]);
    }
  }
  return lines;
}

// Pieces of an encoded line that each fit on the 320-pixel screen, cut between characters.
std::vector<std::string> screen_pieces(const std::string& bytes) {
  std::vector<std::string> pieces(1);
  int width = 0;
  for (size_t k = 0; k < bytes.size();) {
    const bool wide = static_cast<uint8_t>(bytes[k]) >= 0x80;
    // A lead byte with nothing after it is taken alone, so append and k stay within the string.
    const size_t length = wide && k + 1 < bytes.size() ? 2 : 1;
    const int cell = wide ? lib::kWideCell : lib::kNarrowCell;
    // With cells of 8 and 16 pixels, 39 narrow characters fill 312, so a wide one, reaching 328,
    // opens a new piece.
    if (width + cell > pc::kScreenWidth) {
      pieces.emplace_back();
      width = 0;
    }
    pieces.back().append(bytes, k, length);
    width += cell;
    k += length;
  }
  return pieces;
}

// Counts cells by the same lead-byte rule as screen_pieces, which must hold for the piece widths
// to add up to the line width that sized the canvas.
int text_width(const std::string& bytes) {
  int width = 0;
  for (size_t k = 0; k < bytes.size();) {
    const bool wide = static_cast<uint8_t>(bytes[k]) >= 0x80;
    width += wide ? lib::kWideCell : lib::kNarrowCell;
    k += wide ? 2 : 1;
  }
  return width;
}

// Pixel indices of the whole picture, kBackground or kForeground, one byte a pixel.
class Canvas {
 public:
  // Pixels start at 0, which is kBackground, so margins and the space after short lines need no
  // drawing. set and at check no bounds; coordinates must lie inside.
  Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}
  void set(int x, int y, uint8_t value) { pixels_[size_t(y) * size_t(width_) + size_t(x)] = value; }
  uint8_t at(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// Draws one piece at the top left of a cleared draw page and copies its cells onto the canvas.
void render_piece(lib::Program& prog, pc::FarBuffer descriptor, const std::string& piece, Canvas& canvas,
                  int left, int top) {
  // Pieces all go to the same corner, so the one before has to be wiped first.
  lib::ScrClear(kBackground);
  pc::Memory& memory = prog.machine.memory();
  // The descriptor's first word is the byte count, its second the offset of the bytes within the
  // same segment. Only the count and the bytes change from piece to piece.
  memory.write16(descriptor, static_cast<uint16_t>(piece.size()));
  const pc::FarBuffer bytes{descriptor.segment, memory.read16(descriptor.advanced(2))};
  memory.write_block(bytes, std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
  lib::TxtPrint(0, 0, kForeground, descriptor);
  const int width = text_width(piece);
  for (int y = 0; y < kLineHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      canvas.set(left + x, top + y, static_cast<uint8_t>(lib::ScrPoint(static_cast<int16_t>(x), static_cast<int16_t>(y))));
    }
  }
}

// A TextArg whose bytes lie right after it; long enough for the widest piece of a screen line.
pc::FarBuffer make_descriptor(lib::Program& prog) {
  // A narrow character is one byte for 8 pixels and a wide one two bytes for 16, so a piece holds
  // at most 320 / 8 = 40 bytes.
  constexpr uint16_t kMaxPiece = pc::kScreenWidth / lib::kNarrowCell;
  const pc::FarBuffer descriptor = prog.machine.data().allocate(4 + kMaxPiece);
  prog.machine.memory().write16(descriptor.advanced(2), static_cast<uint16_t>(descriptor.offset + 4));
  return descriptor;
}

// The picture of a text, refused before anything is drawn when it would be larger than a PNG the
// tools read back.
void check_picture_size(const Options& options, uint64_t canvas_width, uint64_t canvas_height) {
  const uint64_t w = canvas_width * static_cast<uint64_t>(options.scale);
  const uint64_t h = canvas_height * static_cast<uint64_t>(options.scale);
  if (w * h > support::kMaxPngPixels) {
    throw korvath::Error("cannot render " + options.out + ": the text makes a picture of " + std::to_string(w) +
                             " by " + std::to_string(h) + " pixels at --scale " + std::to_string(options.scale) +
                             "; at most " + std::to_string(support::kMaxPngPixels) +
                             " pixels can be written (shorter or fewer lines, or a smaller --scale)");
  }
}

// Written to a temporary file and renamed over the output, which keeps what it held if the write fails.
void write_scaled(const Options& options, const Canvas& canvas) {
  const int w = canvas.width() * options.scale, h = canvas.height() * options.scale;
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Integer division repeats each canvas pixel scale times both ways: at scale 4, columns 0 to
      // 3 read column 0.
      const support::Rgb& c = canvas.at(x / options.scale, y / options.scale) == kForeground ? options.fg : options.bg;
      std::copy(c.begin(), c.end(), rgb.begin() + (size_t(y) * size_t(w) + size_t(x)) * 3);
    }
  }
  support::write_output_with(options.out, support::Dash::kStandardOutput, [&](support::OutputFile& out) {
    support::write_png_rgb(out, w, h, rgb);
  });
}

int run(const Options& options) {
  std::vector<std::string> lines;
  uint32_t replaced = 0;
  int widest = 0;
  for (const std::string& line : split_lines(options.text)) {
    lib::JohabText encoded = lib::utf8_to_johab(line);
    replaced += encoded.replaced;
    // Has to be measured before the next statement moves the bytes away.
    widest = std::max(widest, text_width(encoded.bytes));
    lines.push_back(std::move(encoded.bytes));
  }
  if (replaced != 0) {
    // Goes to standard error because the PNG itself may go to standard output; the status stays 0.
    std::cerr << "txtpreview: " << support::counted(replaced, "character") << (replaced == 1 ? " has" : " have")
              << " no glyph in the built-in fonts and show" << (replaced == 1 ? "s" : "") << " as a solid square\n";
  }

  // Three lines with a widest of 100 give 108 by 56; empty text gives 8 by 24.
  const uint64_t canvas_width = static_cast<uint64_t>(widest) + 2 * kMargin;
  const uint64_t canvas_height = uint64_t{lines.size()} * kLineHeight + 2 * kMargin;
  check_picture_size(options, canvas_width, canvas_height);

  lib::Program prog;
  lib::ScrInit();
  lib::ScrSetDrawPage(0);
  const pc::FarBuffer descriptor = make_descriptor(prog);
  Canvas canvas(static_cast<int>(canvas_width), static_cast<int>(canvas_height));
  for (size_t row = 0; row < lines.size(); ++row) {
    int left = kMargin;
    for (const std::string& piece : screen_pieces(lines[row])) {
      render_piece(prog, descriptor, piece, canvas, left, kMargin + static_cast<int>(row) * kLineHeight);
      // The next piece continues where this one ended, so the cut does not show.
      left += text_width(piece);
    }
  }
  write_scaled(options, canvas);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return support::run_reporting("txtpreview", std::cerr, [&] {
    const std::optional<Options> options = parse_options(argc, argv);
    return options ? run(*options) : 0;
  });
}
