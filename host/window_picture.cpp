// The window's picture on the GPU through SDL's renderer, or on the CPU where the renderer cannot.
#include "host/window_picture.h"

#include <SDL.h>

#include <cstring>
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

// Where a screen pixel's centre falls exactly on the edge between two PC pixels, the nearest rule takes
// the right or lower one; the GPU's arithmetic may land either side of such an edge. Moved up and left
// by this little, the picture's centres fall clearly on the side the rule takes, and no other centre
// changes pixel: every other centre is at least half a screen pixel's share of a PC pixel from an edge.
constexpr float kTowardsTheRuleOnEdges = 1.0f / 1024;

void copy_nearest(SDL_Renderer* renderer, SDL_Texture* texture, const PictureRect& rect) {
  const SDL_FRect target{rect.x - kTowardsTheRuleOnEdges, rect.y - kTowardsTheRuleOnEdges, float(rect.width),
                         float(rect.height)};
  SDL_RenderCopyF(renderer, texture, nullptr, &target);
}

}  // namespace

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
  if (on_gpu_) draw_on_gpu(frame, scaling, rect);
  else draw_on_cpu(frame, scaling, rect);
}

void WindowPicture::draw_on_gpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect) {
  upload(source_, frame);
  if (scaling != Scaling::kSharp) {
    copy_nearest(renderer_, source_, rect);
    return;
  }
  const PixelFactors factors = sharp_factors(rect.width, rect.height);
  if (!blown_up_ || factors != blown_up_factors_) {
    destroy(blown_up_);
    blown_up_ = texture(renderer_, SDL_TEXTUREACCESS_TARGET, kColumns * factors.columns, kRows * factors.rows,
                        SDL_ScaleModeLinear);
    blown_up_factors_ = factors;
  }
  if (!blown_up_ || SDL_SetRenderTarget(renderer_, blown_up_) != 0) {
    copy_nearest(renderer_, source_, rect);  // no room on the GPU: the nearest picture at least
    return;
  }
  SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  const SDL_Rect target = sdl_rect(rect);
  SDL_RenderCopy(renderer_, blown_up_, nullptr, &target);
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
