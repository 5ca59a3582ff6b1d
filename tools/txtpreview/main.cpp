// txtpreview: draws a UTF-8 string with TxtPrint on a modelled PC and writes what the draw page
// shows to a PNG, so that screens can be designed with the library's own fonts.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/program.h"
#include "support/png.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"
#include "video/scr.h"

namespace {

constexpr const char* kUsage =
    "usage: txtpreview [--scale N] [--fg R,G,B] [--bg R,G,B] TEXT OUT.png\n"
    "\n"
    "Renders TEXT (UTF-8) in the built-in 8x16 Latin, 16x16 Hangul and symbol fonts to OUT.png.\n"
    "A newline, or the two characters \\n, starts a new line.\n"
    "Characters with no glyph show as a solid square and are counted on standard error.\n"
    "\n"
    "  --scale N      pixel size, 1 to 16 (default 1)\n"
    "  --fg R,G,B     text colour, 0 to 255 each (default 255,255,255)\n"
    "  --bg R,G,B     background colour (default 0,0,0)\n"
    "  --help         this text\n";

constexpr int kMargin = 4;
constexpr int kLineHeight = 16;
constexpr int kScreenWidth = 320;
constexpr uint16_t kBackground = 0, kForeground = 1;

struct Options {
  int scale = 1;
  support::Rgb fg{255, 255, 255};
  support::Rgb bg{0, 0, 0};
  std::string text;
  std::string out;
};

struct UsageError {
  std::string message;
};

int parse_int(std::string_view s, int lo, int hi, const char* what) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || value < lo || value > hi) {
    throw UsageError{std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", not '" + std::string(s) + "'"};
  }
  return value;
}

support::Rgb parse_colour(std::string_view text, const char* option) {
  support::Rgb colour{};
  std::string_view s = text;
  for (size_t k = 0; k < 3; ++k) {
    const size_t comma = s.find(',');
    if ((k < 2) != (comma != std::string_view::npos)) {
      throw UsageError{std::string(option) + " takes R,G,B, not '" + std::string(text) + "'"};
    }
    colour[k] = static_cast<uint8_t>(parse_int(s.substr(0, comma), 0, 255, option));
    s = k < 2 ? s.substr(comma + 1) : std::string_view{};
  }
  return colour;
}

Options parse_options(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    auto value = [&]() -> std::string_view {
      if (k + 1 >= argc) throw UsageError{std::string(arg) + " needs a value"};
      return argv[++k];
    };
    if (arg == "--scale") {
      options.scale = parse_int(value(), 1, 16, "--scale");
    } else if (arg == "--fg") {
      options.fg = parse_colour(value(), "--fg");
    } else if (arg == "--bg") {
      options.bg = parse_colour(value(), "--bg");
    } else if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      throw UsageError{"unknown option " + std::string(arg)};
    } else {
      positional.emplace_back(arg);
    }
  }
  if (positional.size() != 2) throw UsageError{"expected TEXT and OUT.png"};
  options.text = positional[0];
  options.out = positional[1];
  return options;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n' || (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == 'n')) {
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
    const size_t length = wide && k + 1 < bytes.size() ? 2 : 1;
    const int cell = wide ? lib::kWideCell : lib::kNarrowCell;
    if (width + cell > kScreenWidth) {
      pieces.emplace_back();
      width = 0;
    }
    pieces.back().append(bytes, k, length);
    width += cell;
    k += length;
  }
  return pieces;
}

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
  lib::ScrClear(kBackground);
  pc::Memory& memory = prog.machine.memory();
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
  constexpr uint16_t kMaxPiece = kScreenWidth / lib::kNarrowCell;
  const pc::FarBuffer descriptor = prog.machine.data().allocate(4 + kMaxPiece);
  prog.machine.memory().write16(descriptor.advanced(2), static_cast<uint16_t>(descriptor.offset + 4));
  return descriptor;
}

void write_scaled(const Options& options, const Canvas& canvas) {
  const int w = canvas.width() * options.scale, h = canvas.height() * options.scale;
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const support::Rgb& c = canvas.at(x / options.scale, y / options.scale) == kForeground ? options.fg : options.bg;
      std::copy(c.begin(), c.end(), rgb.begin() + (size_t(y) * size_t(w) + size_t(x)) * 3);
    }
  }
  support::write_png_rgb(options.out, w, h, rgb);
}

int run(const Options& options) {
  std::vector<std::string> lines;
  uint32_t replaced = 0;
  int widest = 0;
  for (const std::string& line : split_lines(options.text)) {
    lib::JohabText encoded = lib::utf8_to_johab(line);
    replaced += encoded.replaced;
    widest = std::max(widest, text_width(encoded.bytes));
    lines.push_back(std::move(encoded.bytes));
  }
  if (replaced != 0) {
    std::cerr << "txtpreview: " << replaced << " character(s) have no glyph in the built-in fonts"
              << " and show as a solid square\n";
  }

  lib::Program prog;
  lib::ScrInit();
  lib::ScrSetDrawPage(0);
  const pc::FarBuffer descriptor = make_descriptor(prog);
  Canvas canvas(widest + 2 * kMargin, static_cast<int>(lines.size()) * kLineHeight + 2 * kMargin);
  for (size_t row = 0; row < lines.size(); ++row) {
    int left = kMargin;
    for (const std::string& piece : screen_pieces(lines[row])) {
      render_piece(prog, descriptor, piece, canvas, left, kMargin + static_cast<int>(row) * kLineHeight);
      left += text_width(piece);
    }
  }
  write_scaled(options, canvas);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    if (std::string_view(argv[k]) == "--help" || std::string_view(argv[k]) == "-h") {
      std::cout << kUsage;
      return 0;
    }
  }
  try {
    return run(parse_options(argc, argv));
  } catch (const UsageError& error) {
    std::cerr << "txtpreview: " << error.message << "\n\n" << kUsage;
    return 2;
  } catch (const support::PngError& error) {
    std::cerr << "txtpreview: " << error.what() << "\n";
    return 1;
  }
}
