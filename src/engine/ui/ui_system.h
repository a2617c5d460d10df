// UISystem: the per-world bookkeeping of the UI. It keeps the enabled
// canvases, brings them up to date (scalers, screen-driven sizes, anchors,
// layout, draw order, tint fades) before pointer events and before drawing,
// and draws them through the render pipeline: camera and world canvases
// after their camera, overlay canvases over everything, by sorting order.
#pragma once

#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/object.h"

namespace engine {

class Camera;
class Canvas;
class Graphic;
class RenderTexture;

class UISystem {
 public:
  static void Register(Canvas* canvas);
  static void Unregister(Canvas* canvas);
  // The enabled canvases in the order they were enabled.
  static std::vector<Canvas*> canvases();

  // Brings every canvas up to date now.
  static void UpdateCanvases();

  // A canvas that sorts its own elements (a root canvas, or a nested one that
  // overrides the sorting) and its graphics in draw order.
  struct SortingCanvas {
    Ref<Canvas> canvas;
    std::vector<Ref<Graphic>> graphics;
  };
  // After UpdateCanvases: every sorting canvas in draw order.
  static const std::vector<SortingCanvas>& sortingCanvases();
  // The graphics a canvas sorts, in draw order (empty when it sorts none).
  static const std::vector<Ref<Graphic>>& GraphicsOf(const Canvas* sortingCanvas);

  // Draws the canvases seen by `camera` (camera and world canvases) into its
  // target, or with a null camera the overlay canvases into the screen.
  static void DrawCanvasesFor(Camera* camera);
  // Draws the overlay canvases into any RGBA8 surface (tests and tools):
  // the surface stands for the screen.
  static void DrawOverlaysInto(Color32* pixels, int width, int height);

  // Counts draws of graphics in the last frame (benchmarks, tests).
  static int graphicsDrawnLastFrame();
};

}  // namespace engine
