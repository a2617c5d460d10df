// CanvasDrawer: draws one sorting canvas's branch into an RGBA8 surface,
// in hierarchy order, with canvas-group alpha, stencil masks and
// rectangular masks, through the UI rasterizer.
#pragma once

#include <vector>

#include "engine/core/math/matrix.h"
#include "engine/ui/ui_rasterizer.h"
#include "engine/ui/ui_system.h"

namespace engine {

class Camera;
class Canvas;
class Graphic;
class Transform;

class CanvasDrawer {
 public:
  // Draws the canvas; `camera` null means screen space without a camera
  // (world units are pixels). Returns the number of graphics drawn.
  int Draw(const UISystem::SortingCanvas& canvas, Color32* pixels, int width, int height, Camera* camera);

 private:
  struct Branch {
    UIClipRect clip;
    float alpha = 1.0f;
    std::uint8_t stencil = 0;  // masks open around this branch
  };
  void Walk(Transform* t, const Branch& branch);
  void DrawGraphic(Graphic* g, const Branch& branch, UIStencilOp op, std::uint8_t ref, bool drawColor);
  // The screen box of a rect transform's rectangle (shrunk by padding).
  UIClipRect ScreenBox(Transform* t, const Vector4& padding) const;
  bool Project(const Vector3& world, float& x, float& y, float& w) const;

  UIRasterizer raster_;
  Canvas* canvas_ = nullptr;
  Camera* camera_ = nullptr;
  Matrix4x4 viewProjection_{1.0f};
  float vx_ = 0.0f, vy_ = 0.0f, vw_ = 0.0f, vh_ = 0.0f;  // viewport in pixels
  int drawn_ = 0;
  std::vector<UIScreenVertex> scratch_;
};

}  // namespace engine
