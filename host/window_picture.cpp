// The window's picture on the GPU through SDL's renderer, or on the CPU where the renderer cannot.
#include "host/window_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/vga_mode.h"

namespace host {

namespace {

constexpr int kColumns = pc::kScreenWidth, kRows = pc::kScreenHeight;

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
  if (on_gpu_ && draw_on_gpu(frame, scaling, rect)) return;
  on_gpu_ = false;  // the GPU could not hold the pictures: the CPU scales from now on
  draw_on_cpu(frame, scaling, rect);
}

// The PC's picture into the source texture, once for each new picture.
void WindowPicture::upload_once(const pc::Frame& frame) {
  if (uploaded_ && uploaded_->pixels == frame.pixels && uploaded_->palette == frame.palette) return;
  upload(source_, frame);
  if (!uploaded_) uploaded_ = std::make_unique<pc::Frame>();
  *uploaded_ = frame;
}

bool WindowPicture::draw_on_gpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect) {
  upload_once(frame);
  if (scaling == Scaling::kSharp) {
    if (!blow_up_on_gpu(frame, sharp_factors(rect.width, rect.height))) return false;
    const SDL_Rect target = sdl_rect(rect);
    return SDL_RenderCopy(renderer_, blown_up_, nullptr, &target) == 0;
  }
  // Where a screen pixel's centre falls exactly on the edge between two PC pixels, the nearest rule
  // takes the right or lower one; the GPU's arithmetic may land either side of such an edge. Moved up
  // and left by this little, the centres fall clearly on the side the rule takes, and no other centre
  // changes pixel: every other centre is at least half a screen pixel's share of a PC pixel from an edge.
  const SDL_FRect target{rect.x - kTowardsTheRuleOnEdges, rect.y - kTowardsTheRuleOnEdges, float(rect.width),
                         float(rect.height)};
  return SDL_RenderCopyF(renderer_, source_, nullptr, &target) == 0;
}

// Blows up only the PC pixels that changed since the picture it holds (all of them at a new size): a
// move that changes a fifth of the screen costs a fifth of this pass.
bool WindowPicture::blow_up_on_gpu(const pc::Frame& frame, const PixelFactors& factors) {
  PcRegion changed = blown_up_from_ ? changed_region(*blown_up_from_, frame) : whole_picture();
  if (!blown_up_ || factors != blown_up_factors_) {
    destroy(blown_up_);
    blown_up_ = texture(renderer_, SDL_TEXTUREACCESS_TARGET, kColumns * factors.columns, kRows * factors.rows,
                        SDL_ScaleModeLinear);
    if (!blown_up_) return false;
    blown_up_factors_ = factors;
    changed = whole_picture();
  }
  if (changed.empty()) return true;
  if (SDL_SetRenderTarget(renderer_, blown_up_) != 0) return false;
  const SDL_Rect part{changed.x0, changed.y0, changed.x1 - changed.x0, changed.y1 - changed.y0};
  const SDL_Rect blown{part.x * factors.columns, part.y * factors.rows, part.w * factors.columns,
                       part.h * factors.rows};
  SDL_RenderCopy(renderer_, source_, &part, &blown);
  if (!blown_up_from_) blown_up_from_ = std::make_unique<pc::Frame>();
  *blown_up_from_ = frame;
  return SDL_SetRenderTarget(renderer_, nullptr) == 0;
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
