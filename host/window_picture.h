// The PC's picture drawn into the window in a scaling mode. With an accelerated renderer that can draw
// into textures the GPU scales it: the 320 by 200 picture is a streaming texture, the sharp mode blows it
// up by its whole factors into a target texture (nearest) and filters that once to the window (linear),
// and the integer and nearest modes draw it to the window in one nearest pass. The whole-factor picture is
// kept, and only the part under the PC pixels that changed since the last picture is blown up again. Without
// such a renderer, the picture is scaled on the CPU (host/picture_scaling.h), as headless screenshots are.
#pragma once
#include <memory>

#include "host/picture_scaling.h"
#include "platform/host_seam.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace host {

// A rectangle of the PC's picture, from x0, y0 up to but not including x1, y1.
struct PcRegion {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  bool operator==(const PcRegion&) const = default;
};

// Where two pictures differ: the smallest region that holds every pixel whose colour changed (all of
// the picture when the palette changed).
PcRegion changed_region(const pc::Frame& before, const pc::Frame& after);

class WindowPicture {
 public:
  // Scales on the GPU when the renderer is accelerated and can draw into textures, unless told not to.
  WindowPicture(SDL_Renderer* renderer, bool allow_gpu = true);
  ~WindowPicture();
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  bool on_gpu() const { return on_gpu_; }
  // Draws the frame into `rect` of the renderer's output.
  void draw(const pc::Frame& frame, Scaling scaling, const PictureRect& rect);

 private:
  // False when the GPU cannot hold the pictures.
  bool draw_on_gpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect);
  // The sharp mode's whole-factor picture brought up to date with the frame.
  bool blow_up_on_gpu(const pc::Frame& frame, const PixelFactors& factors);
  void upload_once(const pc::Frame& frame);
  void draw_on_cpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect);

  SDL_Renderer* renderer_;
  bool on_gpu_ = false;
  // GPU: the PC's picture, and the sharp mode's whole-factor picture of it; and the pictures each
  // holds, so that a redraw of the same picture (a message over it comes or goes) does no work again and
  // a new one is blown up only where it changed.
  SDL_Texture* source_ = nullptr;
  std::unique_ptr<pc::Frame> uploaded_;
  SDL_Texture* blown_up_ = nullptr;
  PixelFactors blown_up_factors_;
  std::unique_ptr<pc::Frame> blown_up_from_;
  // CPU: the picture at its size, and what it was scaled from and how.
  SDL_Texture* scaled_ = nullptr;
  std::unique_ptr<pc::Frame> scaled_from_;
  Scaling scaled_with_ = Scaling::kSharp;
  PictureRect scaled_rect_;
};

}  // namespace host
