// RenderPipeline: draws the frame. Hooked into the world's render phase (after
// LateUpdate) as soon as a camera is enabled, it clears the screen buffer,
// renders every enabled camera in depth order into its target texture or the
// screen (opaque queues front to back, then transparent ones back to front),
// then lets overlays (the UI) draw on top.
#pragma once

#include "engine/core/event.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_texture.h"

namespace engine {

class Camera;

class RenderPipeline {
 public:
  // Hooks the frame into the current world (harmless when already hooked)
  // and makes Texture2D::ReadPixels read the active render target.
  static void Install();

  // One frame: the screen cleared to opaque black, every enabled camera
  // rendered, then onAfterCameras raised.
  static void RenderFrame();
  // Renders one camera now into its target.
  static void RenderCamera(Camera* camera);

  // The screen buffer, kept at the Screen's size.
  static RenderTexture* screen();
  // Counts rendered frames; renderers drawn in the current count are visible.
  static int frameStamp();

  // Raised after the cameras of each frame, before the screen is final.
  static Event<>& onAfterCameras();

  // A rasterizer for one pass into `target` (null: the screen), with the
  // buffers of that target; nested passes get their own.
  class Pass {
   public:
    Pass(RenderTexture* target, const PixelRect& viewport, const Matrix4x4& viewProjection);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    bool ok() const { return ok_; }
    Rasterizer& rasterizer() { return *rasterizer_; }
    // Draws what was queued.
    void Finish();

   private:
    RenderTexture* target_ = nullptr;
    Rasterizer* rasterizer_ = nullptr;
    bool ok_ = false;
    bool finished_ = false;
  };
};

}  // namespace engine
