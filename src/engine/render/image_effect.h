// Image effects: components on a camera's object that rework what the
// camera has just drawn, in place, over its viewport, before later cameras
// and the UI draw. Each gets the colour of the viewport and, when it asks
// (or the camera's depthTextureMode is Depth), the depth of every pixel in
// world units along the view. Effects run in component order.
#pragma once

#include <span>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math/color.h"
#include "engine/render/rasterizer.h"

namespace engine {

class Camera;
class RenderTexture;

struct ImageEffectFrame {
  Camera* camera = nullptr;
  RenderTexture* target = nullptr;
  PixelRect viewport;
  int stride = 0;  // pixels per row of `color`
  // The whole target's colour buffer (row 0 at the bottom).
  std::span<Color32> color;
  // Viewport-sized, row 0 at the bottom: the distance of what each pixel
  // shows from the camera's plane; +infinity where nothing was drawn. Empty
  // unless asked for.
  const std::vector<float>* depth = nullptr;

  Color32& At(int x, int y) {
    return color[static_cast<std::size_t>(viewport.y0 + y) * static_cast<std::size_t>(stride) +
                 static_cast<std::size_t>(viewport.x0 + x)];
  }
  int width() const { return viewport.x1 - viewport.x0; }
  int height() const { return viewport.y1 - viewport.y0; }
};

class ImageEffect : public Behaviour {
 public:
  const char* TypeName() const override { return "ImageEffect"; }
  // Reworks the frame in place.
  virtual void OnRenderImage(ImageEffectFrame& frame) = 0;
  virtual bool needsDepth() const { return false; }

  // Hooks the effects into every camera's render (once per run).
  static void Install();

  // The depth the camera kept at its last render (depthTextureMode Depth),
  // viewport-sized as in ImageEffectFrame; empty when none.
  static const std::vector<float>& LastDepth(const Camera* camera);

  void OnEnable() override { Install(); }

 protected:
  ImageEffect() = default;
  ImageEffect(const ImageEffect& other) = default;
};

}  // namespace engine
