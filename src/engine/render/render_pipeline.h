// RenderPipeline: draws the frame. Hooked into the world's render phase (after
// LateUpdate) as soon as a camera is enabled, it clears the screen buffer,
// renders every enabled camera in depth order into its target texture or the
// screen (opaque queues front to back, then transparent ones back to front),
// then lets overlays (the UI) draw on top. What a camera that clears the
// whole screen would wipe is not drawn: the frame's clear and the screen
// cameras before it (they still mark what they see). Headless runs may leave the screen
// undrawn on frames nobody looks at: it is then drawn when it is read.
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
  // rendered, then onAfterCameras raised. On a frame that leaves the screen
  // undrawn, cameras into render textures still draw, cameras on the screen
  // only mark what they see, and onAfterCameras is still raised (overlays
  // check screenDrawnThisFrame).
  static void RenderFrame();

  // Whether every frame draws the screen (the default, and a window's
  // choice). Off, a frame draws it only when asked by DrawScreenNextFrame,
  // and a read of an undrawn screen (screenForReading) draws it first.
  static void set_drawScreenEveryFrame(bool every);
  static bool drawScreenEveryFrame();
  // The next frame draws the screen (its picture will be read).
  static void DrawScreenNextFrame();
  // Whether the screen holds the current frame's picture (or is being drawn).
  static bool screenDrawnThisFrame();
  // The screen buffer for reading it: drawn now if the last frame left it
  // undrawn. ReadPixels and screenshots read through this.
  static RenderTexture* screenForReading();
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
