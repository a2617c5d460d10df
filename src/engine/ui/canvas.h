// Canvas: the root of a tree of UI elements and the surface they are drawn
// on. Overlay canvases cover the screen (one canvas unit is one pixel times
// the scale factor) and draw over every camera; camera canvases sit at a
// distance in front of their world camera and draw after it; world canvases
// are placed like any object and seen through their world camera (or the
// main camera). Canvases draw in order of sorting order; a nested canvas
// draws with its parent unless it overrides the sorting.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
ENGINE_ENUM(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)

class Canvas : public Behaviour {
  ENGINE_COMPONENT(Canvas)
  ENGINE_FIELDS(Canvas, FIELD_AS("renderMode", renderMode_), FIELD_AS("worldCamera", worldCamera_),
                FIELD_AS("planeDistance", planeDistance_), FIELD_AS("sortingOrder", sortingOrder_),
                FIELD_AS("overrideSorting", overrideSorting_), FIELD_AS("scaleFactor", scaleFactor_),
                FIELD_AS("referencePixelsPerUnit", referencePixelsPerUnit_), FIELD_AS("pixelPerfect", pixelPerfect_))

 public:
  Canvas() = default;
  Canvas(const Canvas& other) = default;

  RenderMode renderMode() const { return renderMode_; }
  void set_renderMode(RenderMode mode);
  Camera* worldCamera() const { return worldCamera_.get(); }
  void set_worldCamera(Camera* camera);
  float planeDistance() const { return planeDistance_; }
  void set_planeDistance(float distance);
  int sortingOrder() const;
  void set_sortingOrder(int order) { sortingOrder_ = order; }
  bool overrideSorting() const { return overrideSorting_; }
  void set_overrideSorting(bool v) { overrideSorting_ = v; }
  // Canvas units per screen pixel for screen-space canvases (set by a
  // CanvasScaler when there is one).
  float scaleFactor() const;
  void set_scaleFactor(float factor);
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void set_referencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }
  bool pixelPerfect() const { return pixelPerfect_; }
  void set_pixelPerfect(bool v) { pixelPerfect_ = v; }

  // No enabled canvas above it.
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The canvas that sorts this one's elements: itself when root or when it
  // overrides the sorting, else its parent's.
  Canvas* sortingCanvas() const;
  // Position in the last frame's draw order (overlay canvases last).
  int renderOrder() const { return renderOrder_; }
  // The camera that sees this canvas: none for overlay canvases (and camera
  // canvases without a camera), the world camera, or for world canvases
  // without one the main camera.
  Camera* eventCamera() const;
  // True when the canvas is drawn in screen space without a camera.
  bool isOverlay() const;

  RectTransform* rectTransform() const;

  // Brings every canvas's size, scale and layout up to date now.
  static void ForceUpdateCanvases();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // --- used by the UI system ---
  // Sizes and places a root screen-space canvas for the screen (or its camera).
  void UpdateDrivenRect();
  void set_renderOrder(int order) { renderOrder_ = order; }
  // True when the canvas can be drawn and hit: a positive, finite size.
  // Logs once when it can't.
  bool CheckDrawable();

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera_;
  float planeDistance_ = 100.0f;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  float scaleFactor_ = 1.0f;
  float referencePixelsPerUnit_ = 100.0f;
  bool pixelPerfect_ = false;
  int renderOrder_ = 0;
  bool reportedBadSize_ = false;
};

}  // namespace engine
