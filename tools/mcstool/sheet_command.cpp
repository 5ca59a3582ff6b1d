// sheet: every frame of every frame file in a directory on one picture, each over the ground
// colour and labelled with its file name, placed as the demo places its own frames.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <string>

#include "demo/move_table.h"
#include "tools/mcstool/commands.h"
#include "video/spr.h"
#include "tools/mcstool/files.h"
#include "support/system_reason.h"
#include "text/font_store.h"

namespace tools {
namespace {

// Lays every frame of a folder out on one picture. command_sheet settles the palette,
// load_pictures turns each frame into a labelled Picture placed relative to the fighter, and
// union_of finds the one box that holds them all. That box sizes every cell and fixes the same
// origin in each, so frames can be compared for position from cell to cell. Everything is painted
// unscaled on a Canvas, later paint covering earlier; the scale is applied only when Canvas::write
// makes the PNG.
constexpr uint8_t kFightGround = 1;
constexpr int kColumns = 6;
constexpr int kMargin = 4;
constexpr int kGlyphWidth = 8, kGlyphHeight = 16;  // the library's Latin font
constexpr int kLabelStrip = kGlyphHeight + 2;
constexpr support::Rgb kBorder{24, 24, 28};
constexpr support::Rgb kLabelGround{12, 12, 14};
constexpr support::Rgb kLabelInk{235, 235, 225};
constexpr support::Rgb kGroundGuide{250, 220, 90};

struct Picture {
  std::string label;
  lib::FrameImage frame;
  int left = 0, top = 0;  // where the demo's placement puts the top left pixel
};

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct Placement {
  int dx = 0, dy = 0;
};

// Where the demo draws its own frame files, from the fighter's position; other files at it.
Placement demo_placement(const std::string& name) {
  const std::optional<demo::Placement> place = demo::placement_of(name);
  if (!place) return {};
  return {place->dx, place->y - demo::kActorY};
}

// The folder's entries, or a refusal saying why it cannot be listed.
std::vector<path> folder_entries(const path& dir) {
  std::vector<path> entries;
  std::error_code error;
  // Opening and stepping both report through `error` instead of throwing, and either failure ends
  // the loop; the check after it then refuses the whole folder rather than returning part of a
  // list.
  for (auto entry = std::filesystem::directory_iterator(dir, error); !error && entry != std::filesystem::end(entry);
       entry.increment(error)) {
    entries.push_back(entry->path());
  }
  if (error) throw ToolError(support::cannot("list", dir, error.value()));
  return entries;
}

std::optional<path> find_palette(const path& dir) {
  for (const path& entry : folder_entries(dir)) {
    if (upper(entry.filename().string()) == demo::kPaletteFile) return entry;
  }
  return std::nullopt;
}

std::vector<Picture> load_pictures(const path& dir) {
  std::vector<path> files;
  for (const path& entry : folder_entries(dir)) {
    std::error_code error;
    // An entry whose type cannot be read counts as not regular and is passed over.
    if (std::filesystem::is_regular_file(entry, error) && upper(entry.extension().string()) == ".MCS") {
      files.push_back(entry);
    }
  }
  // Directory order is unspecified, so sorting is what gives the cells a stable order.
  std::sort(files.begin(), files.end());
  std::vector<Picture> pictures;
  for (const path& file : files) {
    const lib::SpriteSetFile set = read_frame_file(file);
    const std::string name = upper(file.filename().string());
    const Placement place = demo_placement(name);
    for (size_t i = 0; i < set.frames.size(); ++i) {
      Picture p;
      // A lone frame is labelled A.MCS, the frames of a larger file A.MCS 0, A.MCS 1 and so on.
      p.label = set.frames.size() == 1 ? name : name + " " + std::to_string(i);
      p.frame = set.frames[i];
      p.left = place.dx + p.frame.x_offset;
      p.top = place.dy + p.frame.y_offset;
      pictures.push_back(std::move(p));
    }
  }
  return pictures;
}

// Frames without pixels keep their cell and label but have no say in the shared box or the ground
// row.
bool drawn(const lib::FrameImage& f) { return f.width > 0 && f.height > 0; }

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
};

Box union_of(const std::vector<Picture>& pictures) {
  // Starts inside out so that the first drawn frame sets all four edges. Frames at left -10, 30
  // wide, and left 5, 40 wide, give x0 = -10 and x1 = 45.
  Box box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (const Picture& p : pictures) {
    if (!drawn(p.frame)) continue;
    box.x0 = std::min(box.x0, p.left);
    box.y0 = std::min(box.y0, p.top);
    box.x1 = std::max(box.x1, p.left + p.frame.width);
    box.y1 = std::max(box.y1, p.top + p.frame.height);
  }
  // No frame had pixels: a one-pixel box replaces the inside-out one, so cell sizes stay positive.
  if (box.x1 < box.x0) return {0, 0, 1, 1};
  return box;
}

class Canvas {
 public:
  Canvas(int width, int height, int scale)
      : width_(width), height_(height), scale_(scale), rgb_(static_cast<size_t>(width) * height * 3) {}
  void set(int x, int y, support::Rgb colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::copy(colour.begin(), colour.end(), rgb_.begin() + (static_cast<ptrdiff_t>(y) * width_ + x) * 3);
  }
  void fill(int x0, int y0, int x1, int y1, support::Rgb colour) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) set(x, y, colour);
    }
  }
  void write(const path& png) const {
    const int w = width_ * scale_, h = height_ * scale_;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Each source pixel becomes a scale by scale square: at scale 3, output column 7 reads
        // source column 2.
        const size_t from = (static_cast<size_t>(y / scale_) * width_ + x / scale_) * 3;
        std::copy_n(rgb_.begin() + static_cast<ptrdiff_t>(from), 3, out.begin() + (static_cast<ptrdiff_t>(y) * w + x) * 3);
      }
    }
    support::write_output_with(png, kOutputDash, [&](support::OutputFile& file) { support::write_png_rgb(file, w, h, out); });
  }

 private:
  int width_, height_, scale_;
  std::vector<uint8_t> rgb_;
};

// The row under the standing fighter's feet, where every grounded frame should end.
std::optional<int> ground_row(const std::vector<Picture>& pictures) {
  for (const Picture& p : pictures) {
    // Only a single-frame file can match, since labels from larger files end in a frame number.
    // Top plus height is the first row below the frame.
    if (p.label == "ZDSTAND.MCS" && drawn(p.frame)) return p.top + p.frame.height;
  }
  return std::nullopt;
}

// Labels in the library's own Latin font; bit 7 of each row byte is the leftmost pixel.
void draw_label(Canvas& canvas, const std::string& text, int x, int y) {
  for (char c : text) {
    const uint8_t byte = static_cast<uint8_t>(c);
    // Bytes outside printable ASCII are skipped without moving x, so a label is never wider than
    // its byte count times kGlyphWidth.
    if (byte < 0x20 || byte > 0x7E) continue;
    const auto glyph = lib::latin_glyph(lib::kFontStore, byte);
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int col = 0; col < kGlyphWidth; ++col) {
        if (glyph[static_cast<size_t>(row)] & (0x80 >> col)) canvas.set(x + col, y + row, kLabelInk);
      }
    }
    x += kGlyphWidth;
  }
}

}  // namespace

void command_sheet(const path& dir, const std::optional<path>& palette_file, int scale, const path& png) {
  struct stat status {};
  if (::stat(dir.c_str(), &status) != 0) {
    throw ToolError("cannot list " + dir.string() + ": " +
                    (errno == ENOENT ? std::string("there is no such folder") : support::system_reason(errno)));
  }
  if (!S_ISDIR(status.st_mode)) throw ToolError(dir.string() + " is a file; sheet takes a folder of frame files");
  const std::optional<path> palette_path = palette_file ? palette_file : find_palette(dir);
  if (!palette_path) throw ToolError(dir.string() + " holds no " + std::string(demo::kPaletteFile) + ": name a palette with --palette FILE.MCC");
  const std::vector<support::Rgb> colours = palette_to_rgb(read_palette_file(*palette_path));
  const std::vector<Picture> pictures = load_pictures(dir);
  if (pictures.empty()) throw ToolError(dir.string() + " holds no frame files (.MCS)");

  const Box box = union_of(pictures);
  int label_width = 0;
  for (const Picture& p : pictures) label_width = std::max(label_width, static_cast<int>(p.label.size()) * kGlyphWidth);
  // The extra pixel is the border line. A box 60 wide with a longest label of 12 characters gives
  // max(60, 96) + 8 + 1 = 105.
  const int cell_w = std::max(box.x1 - box.x0, label_width) + 2 * kMargin + 1;
  const int cell_h = box.y1 - box.y0 + 2 * kMargin + kLabelStrip + 1;
  const int columns = std::min(kColumns, static_cast<int>(pictures.size()));
  // Rounds up: 13 pictures in 6 columns take (13 + 5) / 6 = 3 rows. columns is at least 1 because
  // an empty list was refused above.
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  Canvas canvas(columns * cell_w + 1, rows * cell_h + 1, scale);
  // Cells are painted over this, leaving one-pixel lines between them; the added 1 closes the
  // right and bottom edges.
  canvas.fill(0, 0, columns * cell_w + 1, rows * cell_h + 1, kBorder);
  const std::optional<int> ground = ground_row(pictures);

  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    const int cx = static_cast<int>(i % columns) * cell_w + 1, cy = static_cast<int>(i / columns) * cell_h + 1;
    const int inner_h = cell_h - kLabelStrip - 1;
    canvas.fill(cx, cy, cx + cell_w - 1, cy + inner_h, colours[kFightGround]);
    // Maps fighter-relative positions to the canvas. With box.x0 = -10 and cx = 1, ox is 15, and a
    // frame at left -10 starts at column 5, just past the margin.
    const int ox = cx + kMargin - box.x0, oy = cy + kMargin - box.y0;
    // Drawn before the frame so that the frame's pixels cover the dots; every second pixel is set.
    if (ground) {
      for (int x = cx; x < cx + cell_w - 1; x += 2) canvas.set(x, oy + *ground, kGroundGuide);
    }
    for (int y = 0; y < p.frame.height; ++y) {
      for (int x = 0; x < p.frame.width; ++x) {
        const uint8_t c = p.frame.pixels[static_cast<size_t>(y) * p.frame.width + x];
        if (c != lib::kTransparentColour) canvas.set(ox + p.left + x, oy + p.top + y, colours[c]);
      }
    }
    canvas.fill(cx, cy + inner_h, cx + cell_w - 1, cy + cell_h - 1, kLabelGround);
    draw_label(canvas, p.label, cx + kMargin, cy + inner_h + 1);
  }
  canvas.write(png);
}

}  // namespace tools
