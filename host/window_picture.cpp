// The window's picture on the GPU through SDL's renderer, or on the CPU where the renderer cannot.
#include "host/window_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace host {

namespace {

constexpr int kColumns = pc::Frame::kWidth, kRows = pc::Frame::kHeight;

bool renders_on_gpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  constexpr Uint32 kNeeded = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  return (info.flags & kNeeded) == kNeeded && std::strcmp(info.name, "software") != 0;
}

SDL_Texture* texture(SDL_Renderer* renderer, int access, int width, int height, SDL_ScaleMode scale_mode) {
  SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, access, width, height);
  if (made) SDL_SetTextureScaleMode(made, scale_mode);
  return made;
}

void destroy(SDL_Texture*& texture) {
  if (texture) SDL_DestroyTexture(texture);
  texture = nullptr;
}

// The frame through its palette into a streaming texture of its size, one 32-bit pixel each.
void upload(SDL_Texture* texture, const pc::Frame& frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const auto& c = frame.palette[i];
    colours[i] = uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
  }
  for (int y = 0; y < kRows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    const uint8_t* source = frame.pixels.data() + y * kColumns;
    for (int x = 0; x < kColumns; ++x) row[x] = colours[source[x]];
  }
  SDL_UnlockTexture(texture);
}

SDL_Rect sdl_rect(const PictureRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// How far the nearest passes move the picture up and left (see scale_region_on_gpu).
constexpr float kTowardsTheRuleOnEdges = 1.0f / 1024;

PcRegion whole_picture() { return {0, 0, kColumns, kRows}; }

}  // namespace

PcRegion changed_region(const pc::Frame& before, const pc::Frame& after) {
  if (before.palette != after.palette) return whole_picture();
  PcRegion region{kColumns, kRows, 0, 0};
  for (int y = 0; y < kRows; ++y) {
    const uint8_t* a = before.pixels.data() + y * kColumns;
    const uint8_t* b = after.pixels.data() + y * kColumns;
    if (std::memcmp(a, b, kColumns) == 0) continue;
    int first = 0, last = kColumns - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    region = {std::min(region.x0, first), std::min(region.y0, y), std::max(region.x1, last + 1), y + 1};
  }
  return region.empty() ? PcRegion{} : region;
}

AxisSpan scaled_span(int from, int to, int source, int intermediate, int scaled) {
  // An intermediate pixel i is blown up from source pixel i * source / intermediate; a scaled pixel
  // filters the two intermediate pixels around its centre. Reach a pixel further either way to be sure.
  const int64_t factor = intermediate / source;
  const int64_t first_changed = from * factor - 1, end_changed = to * factor + 1;
  int64_t first = first_changed * scaled / intermediate - 1;
  int64_t end = (end_changed * scaled + intermediate - 1) / intermediate + 1;
  // Whole units: `unit` scaled pixels span exactly `unit * intermediate / scaled` intermediate ones.
  const int64_t unit = scaled / std::gcd(scaled, intermediate);
  first = std::max<int64_t>(0, first) / unit * unit;
  end = std::min<int64_t>(scaled, (std::max<int64_t>(end, 0) + unit - 1) / unit * unit);
  return {static_cast<int>(first), static_cast<int>(end), static_cast<int>(first * intermediate / scaled),
          static_cast<int>(end * intermediate / scaled)};
}

WindowPicture::WindowPicture(SDL_Renderer* renderer, bool allow_gpu)
    : renderer_(renderer), on_gpu_(allow_gpu && renders_on_gpu(renderer)) {
  if (on_gpu_) {
    source_ = texture(renderer_, SDL_TEXTUREACCESS_STREAMING, kColumns, kRows, SDL_ScaleModeNearest);
    on_gpu_ = source_ != nullptr;
  }
}

WindowPicture::~WindowPicture() {
  destroy(source_);
  destroy(blown_up_);
  destroy(scaled_);
}

void WindowPicture::draw(const pc::Frame& frame, Scaling scaling, const PictureRect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return;
  if (on_gpu_ && scale_on_gpu(frame, scaling, rect)) {
    const SDL_Rect target = sdl_rect(rect);
    SDL_RenderCopy(renderer_, scaled_, nullptr, &target);
    return;
  }
  on_gpu_ = false;  // the GPU could not hold the picture: the CPU scales from now on
  draw_on_cpu(frame, scaling, rect);
}

bool WindowPicture::scale_on_gpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect) {
  const bool same_layout = scaled_ && scaled_from_ && scaled_with_ == scaling && rect.width == scaled_rect_.width &&
                           rect.height == scaled_rect_.height;
  if (!same_layout) {
    destroy(scaled_);
    scaled_ = texture(renderer_, SDL_TEXTUREACCESS_TARGET, rect.width, rect.height, SDL_ScaleModeNearest);
    if (!scaled_) return false;
  }
  const PcRegion region = same_layout ? changed_region(*scaled_from_, frame) : whole_picture();
  if (!region.empty()) {
    upload(source_, frame);
    scale_region_on_gpu(region, scaling, rect);
  }
  if (!scaled_from_) scaled_from_ = std::make_unique<pc::Frame>();
  *scaled_from_ = frame;
  scaled_with_ = scaling;
  scaled_rect_ = rect;
  return true;
}

void WindowPicture::scale_region_on_gpu(const PcRegion& region, Scaling scaling, const PictureRect& rect) {
  const PixelFactors factors = scaling == Scaling::kSharp ? sharp_factors(rect.width, rect.height) : PixelFactors{};
  if (scaling == Scaling::kSharp && (!blown_up_ || factors != blown_up_factors_)) {
    destroy(blown_up_);
    blown_up_ = texture(renderer_, SDL_TEXTUREACCESS_TARGET, kColumns * factors.columns, kRows * factors.rows,
                        SDL_ScaleModeLinear);
    blown_up_factors_ = factors;
  }
  // The sharp mode's whole-factor picture follows the PC's where it changed; the nearest modes scale
  // straight from the PC's picture.
  SDL_Texture* from = source_;
  if (scaling == Scaling::kSharp && blown_up_ && SDL_SetRenderTarget(renderer_, blown_up_) == 0) {
    const SDL_Rect changed{region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0};
    const SDL_Rect blown{changed.x * factors.columns, changed.y * factors.rows, changed.w * factors.columns,
                         changed.h * factors.rows};
    SDL_RenderCopy(renderer_, source_, &changed, &blown);
    from = blown_up_;
  }
  const AxisSpan across = scaled_span(region.x0, region.x1, kColumns, kColumns * factors.columns, rect.width);
  const AxisSpan down = scaled_span(region.y0, region.y1, kRows, kRows * factors.rows, rect.height);
  if (SDL_SetRenderTarget(renderer_, scaled_) == 0) {
    const SDL_Rect part{across.intermediate_first, down.intermediate_first,
                        across.intermediate_end - across.intermediate_first,
                        down.intermediate_end - down.intermediate_first};
    // Where a screen pixel's centre falls exactly on the edge between two PC pixels, the nearest rule
    // takes the right or lower one; the GPU's arithmetic may land either side of such an edge. Moved up
    // and left by this little, the centres fall clearly on the side the rule takes, and no other centre
    // changes pixel: every other centre is at least half a screen pixel's share of a PC pixel from an
    // edge. The linear pass is not moved: its weights change by less than their rounding.
    const float nudge = from == source_ ? kTowardsTheRuleOnEdges : 0.0f;
    const SDL_FRect to{across.scaled_first - nudge, down.scaled_first - nudge,
                       float(across.scaled_end - across.scaled_first), float(down.scaled_end - down.scaled_first)};
    SDL_RenderCopyF(renderer_, from, &part, &to);
  }
  SDL_SetRenderTarget(renderer_, nullptr);
}

void WindowPicture::draw_on_cpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect) {
  const bool same_size = scaled_ && rect.width == scaled_rect_.width && rect.height == scaled_rect_.height;
  const bool same_picture = same_size && scaled_with_ == scaling && scaled_from_ &&
                            scaled_from_->pixels == frame.pixels && scaled_from_->palette == frame.palette;
  if (!same_size) {
    destroy(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, rect.width, rect.height);
    if (!scaled_) return;
  }
  if (!same_picture) {
    const std::vector<uint8_t> rgb = scale_picture(frame, scaling, rect.width, rect.height);
    SDL_UpdateTexture(scaled_, nullptr, rgb.data(), rect.width * 3);
    if (!scaled_from_) scaled_from_ = std::make_unique<pc::Frame>();
    *scaled_from_ = frame;
    scaled_with_ = scaling;
  }
  scaled_rect_ = rect;
  const SDL_Rect target = sdl_rect(rect);
  SDL_RenderCopy(renderer_, scaled_, nullptr, &target);
}

}  // namespace host
