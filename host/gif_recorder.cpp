// GIF writing through libgif: a GIF89a with a looping extension, and per image a graphics control block
// (delay, transparency, no disposal), the changed rectangle, and a local colour table where the DAC
// differs from the file's.
#include "host/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/session_host.h"
#include "platform/display.h"

namespace host {

namespace {

constexpr pc::Nanoseconds kCentisecond = 10'000'000;
constexpr uint16_t kLongestDelay = 0xFFFF;
constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;

int64_t to_centiseconds(pc::Nanoseconds time) { return (time + kCentisecond / 2) / kCentisecond; }

// The frame as the screen shows it: text mode is shown dark.
pc::Frame as_shown(const pc::Frame& frame) {
  if (frame.graphics) return frame;
  pc::Frame dark = frame;
  dark.pixels.fill(0);
  dark.palette.fill({0, 0, 0});
  return dark;
}

bool looks_the_same(const pc::Frame& a, const pc::Frame& b) {
  if (a.graphics == b.graphics && a.pixels == b.pixels && a.palette == b.palette) return true;
  return frame_to_rgb(as_shown(a)) == frame_to_rgb(as_shown(b));
}

// Black all over: text mode, or a page cleared before anything is drawn.
bool dark(const pc::Frame& frame) {
  if (!frame.graphics) return true;
  constexpr std::array<uint8_t, 3> kBlack{0, 0, 0};
  return std::all_of(frame.pixels.begin(), frame.pixels.end(),
                     [&](uint8_t index) { return frame.palette[index] == kBlack; });
}

struct Box {
  int left = kWidth, top = kHeight, right = 0, bottom = 0;  // half-open
  bool empty() const { return right <= left; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

bool pixel_changed(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, size_t pixel) {
  return std::memcmp(&before[pixel * 3], &after[pixel * 3], 3) != 0;
}

Box changed_box(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  Box box;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!pixel_changed(before, after, static_cast<size_t>(y) * kWidth + x)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = y + 1;
    }
  }
  return box;
}

std::string gif_message(int error) {
  const char* text = GifErrorString(error);
  return text ? text : "unknown GIF error " + std::to_string(error);
}

}  // namespace

GifRecorder::GifRecorder(std::filesystem::path path)
    : path_(std::move(path)), out_(std::make_unique<support::OutputFile>(path_)) {
  int error = 0;
  gif_ = EGifOpen(this, write_bytes, &error);
  if (!gif_) throw GifError("cannot write the recording " + path_.string() + ": " + gif_message(error));
  EGifSetGifVersion(gif_, true);
}

// libgif's bytes go to the output; a failure is kept for the message, and libgif told by a short count.
int GifRecorder::write_bytes(GifFileType* gif, const uint8_t* bytes, int count) {
  auto* recorder = static_cast<GifRecorder*>(gif->UserData);
  try {
    recorder->out_->write(std::span(bytes, static_cast<size_t>(count)));
    return count;
  } catch (const support::OutputError& e) {
    if (recorder->write_failure_.empty()) recorder->write_failure_ = e.what();
    return 0;
  }
}

std::string GifRecorder::failure(int error) const {
  if (!write_failure_.empty()) return write_failure_;
  return "cannot write the recording " + path_.string() + ": " + gif_message(error);
}

GifRecorder::~GifRecorder() {
  if (gif_) discard();
}

// The screen, with the first picture's colours as the file's table, and the loop.
void GifRecorder::write_header(const Palette& colours) {
  GifColorType table[256];
  for (int i = 0; i < 256; ++i) table[i] = {colours[i][0], colours[i][1], colours[i][2]};
  ColorMapObject* map = GifMakeMapObject(256, table);
  if (!map) throw GifError("out of memory for a colour table");
  const int described = EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, map);
  GifFreeMapObject(map);
  check(described, "the screen");
  global_colours_ = colours;
  // Loop for ever: application extension "NETSCAPE2.0", sub-block 1 with a loop count of 0.
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "the loop");
  check(EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication), "the loop");
  check(EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever), "the loop");
  check(EGifPutExtensionTrailer(gif_), "the loop");
}

void GifRecorder::discard() {
  int error = 0;
  EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  out_.reset();  // the temporary file goes with it
}

void GifRecorder::check(int result, const char* what) {
  if (result == GIF_OK) return;
  if (!write_failure_.empty()) throw GifError(write_failure_);
  throw GifError("cannot write " + std::string(what) + " into the recording " + path_.string() + ": " +
                 gif_message(gif_->Error));
}

void GifRecorder::close_file() {
  int error = 0;
  const int result = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (result != GIF_OK) {
    const std::string why = failure(error);
    out_.reset();
    throw GifError(why);
  }
}

void GifRecorder::add(const pc::Frame& frame) {
  if (!gif_) throw GifError("the recording " + path_.string() + " is already finished");
  if (!pending_) {
    if (dark(frame)) return;  // the recording starts with the first picture that shows something
    pending_ = std::make_unique<pc::Frame>(frame);
    first_time_ = last_time_ = frame.time;
    return;
  }
  last_time_ = std::max(last_time_, frame.time);
  if (looks_the_same(*pending_, frame)) return;
  write_pending(frame.time);
  *pending_ = frame;
}

void GifRecorder::finish() {
  if (!gif_) throw GifError("the recording " + path_.string() + " is already finished");
  try {
    if (!pending_) throw GifError("nothing but a dark screen was shown to record into " + path_.string());
    // Text mode at the end is the program gone, not its picture: the last picture ends where it began.
    if (pending_->graphics) write_pending(last_time_ + pc::Display::frame_start(1));
  } catch (...) {
    discard();
    throw;
  }
  close_file();
  try {
    out_->commit();
  } catch (const support::OutputError& e) {
    out_.reset();
    throw GifError(e.what());
  }
  out_.reset();
}

// GIF delays are 16-bit: a picture that stays longer is continued by an image that changes nothing.
void GifRecorder::write_pending(pc::Nanoseconds end) {
  int64_t delay = to_centiseconds(end - first_time_) - written_centiseconds_;
  do {
    const auto part = static_cast<uint16_t>(std::clamp<int64_t>(delay, 0, kLongestDelay));
    write_image(*pending_, part);
    written_centiseconds_ += part;
    delay -= part;
  } while (delay > 0);
}

// Only the rectangle around what changed is written; inside it the pixels that did not change are the
// transparent index, one that none of the changed pixels uses. An image that changes nothing is one
// transparent pixel.
void GifRecorder::write_image(const pc::Frame& frame, uint16_t delay_centiseconds) {
  const pc::Frame shown = as_shown(frame);
  std::vector<uint8_t> rgb = frame_to_rgb(shown);
  if (!global_colours_) write_header(shown.palette);
  const bool first = shown_.empty();
  Box box = first ? Box{0, 0, kWidth, kHeight} : changed_box(shown_, rgb);
  if (box.empty()) box = {0, 0, 1, 1};
  auto changed = [&](size_t pixel) { return first || pixel_changed(shown_, rgb, pixel); };

  std::array<bool, 256> used{};
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const size_t pixel = static_cast<size_t>(y) * kWidth + x;
      if (changed(pixel)) used[shown.pixels[pixel]] = true;
    }
  }
  const auto unused = std::find(used.begin(), used.end(), false);
  const int transparent = first || unused == used.end() ? NO_TRANSPARENT_COLOR : static_cast<int>(unused - used.begin());

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_centiseconds;
  control.TransparentColor = transparent;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "a frame's delay");

  ColorMapObject* map = nullptr;
  if (shown.palette != *global_colours_) {
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {shown.palette[i][0], shown.palette[i][1], shown.palette[i][2]};
    map = GifMakeMapObject(256, colours);
    if (!map) throw GifError("out of memory for a colour table");
  }
  if (!map && gif_->Image.ColorMap) {
    // giflib keeps its own copy of the last image's table and, given none, drops that copy unfreed.
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  const int described = EGifPutImageDesc(gif_, box.left, box.top, box.width(), box.height(), false, map);
  GifFreeMapObject(map);
  check(described, "a frame");

  std::vector<GifPixelType> pixels;
  pixels.reserve(static_cast<size_t>(box.width()) * box.height());
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const size_t pixel = static_cast<size_t>(y) * kWidth + x;
      pixels.push_back(transparent != NO_TRANSPARENT_COLOR && !changed(pixel) ? static_cast<GifPixelType>(transparent)
                                                                              : shown.pixels[pixel]);
    }
  }
  check(EGifPutLine(gif_, pixels.data(), static_cast<int>(pixels.size())), "a frame's pixels");
  shown_ = std::move(rgb);
}

}  // namespace host
