// The PC's picture drawn into the window in a scaling mode. With an accelerated renderer that can draw
// into textures the GPU scales it: the 320 by 200 picture is a streaming texture, the sharp mode blows it
// up by its whole factors into a target texture (nearest) and filters that once to the window (linear),
// and the integer and nearest modes draw it straight to the window (nearest). Without one, the picture is
// scaled on the CPU (host/picture_scaling.h), as headless screenshots are.
#pragma once
#include <memory>

#include "host/picture_scaling.h"
#include "platform/host_seam.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace host {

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
  void draw_on_gpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect);
  void draw_on_cpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect);

  SDL_Renderer* renderer_;
  bool on_gpu_ = false;
  // GPU: the PC's picture, and the sharp mode's whole-factor picture.
  SDL_Texture* source_ = nullptr;
  SDL_Texture* blown_up_ = nullptr;
  PixelFactors blown_up_factors_;
  // CPU: the picture at its size, and what it was scaled from, so that a redraw of the same picture (a
  // message over it comes or goes) costs no second scaling.
  SDL_Texture* scaled_ = nullptr;
  std::unique_ptr<pc::Frame> scaled_from_;
  Scaling scaled_with_ = Scaling::kSharp;
  PictureRect scaled_rect_;
};

}  // namespace host
