// The PC's picture drawn into the window in a scaling mode. With an accelerated renderer that can draw
// into textures the GPU scales it: the 320 by 200 picture is a streaming texture, the sharp mode blows it
// up by its whole factors into a target texture (nearest) and filters that once (linear), and the integer
// and nearest modes draw it in one nearest pass. The scaled picture is kept in a texture of its own, and
// only the part of it under the PC pixels that changed since the last picture is scaled again, so a move
// that changes a fifth of the screen costs a fifth of the scaling. Without such a renderer, the picture is
// scaled on the CPU (host/picture_scaling.h), as headless screenshots are.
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

// The part of a picture of `scaled` pixels along one axis (scaled from `source` pixels through an
// intermediate of `intermediate` pixels, or directly when the two are equal) that pixels from..to of the
// source reach, widened to the nearest places where a scaled pixel's edge meets an intermediate pixel's
// edge exactly, so that a part scaled alone gives the very pixels the whole would. Returns the scaled
// span and the intermediate span, each as {first, end}.
struct AxisSpan {
  int scaled_first = 0, scaled_end = 0, intermediate_first = 0, intermediate_end = 0;
  bool operator==(const AxisSpan&) const = default;
};
AxisSpan scaled_span(int from, int to, int source, int intermediate, int scaled);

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
  // Brings the scaled picture up to date with the frame; false when the GPU cannot hold it.
  bool scale_on_gpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect);
  void scale_region_on_gpu(const PcRegion& region, Scaling scaling, const PictureRect& rect);
  void draw_on_cpu(const pc::Frame& frame, Scaling scaling, const PictureRect& rect);

  SDL_Renderer* renderer_;
  bool on_gpu_ = false;
  // GPU: the PC's picture, the sharp mode's whole-factor picture, and the picture scaled.
  SDL_Texture* source_ = nullptr;
  SDL_Texture* blown_up_ = nullptr;
  PixelFactors blown_up_factors_;
  // CPU: the picture at its size.
  SDL_Texture* scaled_ = nullptr;
  // What the scaled picture (either) was scaled from and how, so that a redraw of the same picture (a
  // message over it comes or goes) scales nothing again, and a new one only where it changed.
  std::unique_ptr<pc::Frame> scaled_from_;
  Scaling scaled_with_ = Scaling::kSharp;
  PictureRect scaled_rect_;
};

}  // namespace host
