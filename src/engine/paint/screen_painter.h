// ScreenPainter: paints where the fingers touch the scene. After all updates
// of each frame it walks every finger's smoothed path since the last frame
// in steps of `spacing` pixels, casts a ray from the camera through each
// point and hands the hit to the painter object's sphere painters as a
// connected stroke per finger. Game painters change where a point lands and
// which fingers count through the two hooks.
#pragma once

#include "engine/core/math/vector.h"
#include "engine/paint/connectable_painter.h"
#include "engine/paint/paint_input.h"
#include "engine/render/camera.h"

namespace engine {

class GameObject;

class ScreenPainter : public ConnectablePainter {
  ENGINE_COMPONENT(ScreenPainter)
  ENGINE_FIELDS(ScreenPainter, FIELD_BASE(ConnectablePainter), FIELD(camera), FIELD(spacing), FIELD(layers),
                FIELD(offset), FIELD(touchOffset), FIELD(preview), FIELD(smoothing))

 public:
  // The camera rays start from; the main camera when none.
  Ref<Camera> camera;
  // Pixels between painted points along a finger's path.
  float spacing = 5.0f;
  // Physics layers the rays hit: all but "Ignore Raycast".
  int layers = ~(1 << 2);
  // Distance off the surface along the hit normal.
  float offset = 0.0f;
  // Pixels (at 200 dpi) that touches paint above the finger.
  float touchOffset = 0.0f;
  // Paints under the mouse while no finger is down.
  bool preview = false;
  float smoothing = 0.0f;

  void LateUpdate() override;
  void OnDisable() override;

  PaintInputManager& inputManager() { return input_; }

  ScreenPainter() = default;
  ScreenPainter(const ScreenPainter& other);

 protected:
  // Whether a finger is painted (those that started over the UI are not).
  virtual bool ShouldPaintFinger(const PaintFinger& finger) const { return !finger.startedOverGui; }
  // Where a screen point of a finger's path is painted.
  virtual Vector2 AdjustScreenPoint(const Vector2& point) const { return point; }

  void PaintFingerPath(PaintFinger& finger);
  // Paints at one screen point of stroke `stroke`.
  void PaintScreenPoint(int stroke, Vector2 point, float pressure);

 private:
  // A hit on an object without a paint target is reported once per object.
  void ReportUnpaintable(GameObject* object);

  PaintInputManager input_;
  std::vector<int> reported_;
};

// The stroke id of the mouse preview.
inline constexpr int kPreviewStroke = -1;

}  // namespace engine
