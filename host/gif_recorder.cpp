// GIF writing through libgif: a GIF89a with a looping extension, and per image a graphics control block
// (delay, no disposal) and a local 256-colour table.
#include "host/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/display.h"

namespace host {

namespace {

constexpr pc::Nanoseconds kCentisecond = 10'000'000;
constexpr uint16_t kLongestDelay = 0xFFFF;

int64_t to_centiseconds(pc::Nanoseconds time) { return (time + kCentisecond / 2) / kCentisecond; }

bool same_picture(const pc::Frame& a, const pc::Frame& b) { return a.pixels == b.pixels && a.palette == b.palette; }

std::string gif_message(int error) {
  const char* text = GifErrorString(error);
  return text ? text : "unknown GIF error " + std::to_string(error);
}

}  // namespace

GifRecorder::GifRecorder(std::filesystem::path path) : path_(std::move(path)) {
  partial_ = path_;
  partial_ += ".part";
  int error = 0;
  gif_ = EGifOpenFileName(partial_.c_str(), false, &error);
  if (!gif_) throw GifError("cannot write the recording " + partial_.string() + ": " + gif_message(error));
  EGifSetGifVersion(gif_, true);
  try {
    check(EGifPutScreenDesc(gif_, pc::Frame::kWidth, pc::Frame::kHeight, 8, 0, nullptr), "the screen");
    // Loop for ever: application extension "NETSCAPE2.0", sub-block 1 with a loop count of 0.
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "the loop");
    check(EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication), "the loop");
    check(EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever), "the loop");
    check(EGifPutExtensionTrailer(gif_), "the loop");
  } catch (...) {
    discard();
    throw;
  }
}

GifRecorder::~GifRecorder() {
  if (gif_) discard();
}

void GifRecorder::discard() {
  int error = 0;
  EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  std::error_code ignored;
  std::filesystem::remove(partial_, ignored);
}

void GifRecorder::check(int result, const char* what) {
  if (result != GIF_OK) {
    throw GifError("cannot write " + std::string(what) + " into " + partial_.string() + ": " +
                   gif_message(gif_->Error));
  }
}

void GifRecorder::close_file() {
  int error = 0;
  const int result = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (result != GIF_OK) {
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
    throw GifError("cannot finish " + partial_.string() + ": " + gif_message(error));
  }
}

void GifRecorder::add(const pc::Frame& frame) {
  if (!gif_) throw GifError("the recording " + path_.string() + " is already finished");
  if (!pending_) {
    pending_ = std::make_unique<pc::Frame>(frame);
    first_time_ = last_time_ = frame.time;
    return;
  }
  last_time_ = std::max(last_time_, frame.time);
  if (same_picture(*pending_, frame)) return;
  write_pending(last_time_);
  *pending_ = frame;
}

void GifRecorder::finish() {
  if (!gif_) throw GifError("the recording " + path_.string() + " is already finished");
  if (!pending_) throw GifError("nothing was shown to record into " + path_.string());
  try {
    write_pending(last_time_ + pc::Display::frame_start(1));
  } catch (...) {
    discard();
    throw;
  }
  close_file();
  std::error_code error;
  std::filesystem::rename(partial_, path_, error);
  if (error) throw GifError("cannot move " + partial_.string() + " to " + path_.string() + ": " + error.message());
}

// GIF delays are 16-bit: a picture that stays longer is written again for the rest of its time.
void GifRecorder::write_pending(pc::Nanoseconds end) {
  int64_t delay = to_centiseconds(end - first_time_) - written_centiseconds_;
  do {
    const auto part = static_cast<uint16_t>(std::clamp<int64_t>(delay, 0, kLongestDelay));
    write_image(*pending_, part);
    written_centiseconds_ += part;
    delay -= part;
  } while (delay > 0);
}

void GifRecorder::write_image(const pc::Frame& frame, uint16_t delay_centiseconds) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_centiseconds;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "a frame's delay");

  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {frame.palette[i][0], frame.palette[i][1], frame.palette[i][2]};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  if (!map) throw GifError("out of memory for a colour table");
  const int described = EGifPutImageDesc(gif_, 0, 0, pc::Frame::kWidth, pc::Frame::kHeight, false, map);
  GifFreeMapObject(map);
  check(described, "a frame");
  // libgif takes the line as non-const but only reads it.
  auto* pixels = const_cast<GifPixelType*>(frame.pixels.data());
  check(EGifPutLine(gif_, pixels, static_cast<int>(frame.pixels.size())), "a frame's pixels");
}

}  // namespace host
