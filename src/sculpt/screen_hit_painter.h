// ScreenHitPainter: the screen painter of the paint tools. It paints at the
// tool's hit rather than under the finger (every screen point is moved by
// `screenPositionOffset`, which the brushes keep equal to the tool's screen
// point minus the pointer), paints fingers that started over the UI while
// `forceDrag` is on, and drops its fingers on demand.
#pragma once

#include "engine/core/math/vector.h"
#include "engine/paint/screen_painter.h"

class ScreenHitPainter : public engine::ScreenPainter {
  ENGINE_COMPONENT(ScreenHitPainter)
  ENGINE_FIELDS(ScreenHitPainter, FIELD_BASE(engine::ScreenPainter), FIELD(screenPositionOffset), FIELD(forceDrag))

 public:
  // Pixels added to every screen point painted at.
  engine::Vector2 screenPositionOffset{0.0f, 0.0f};
  // Fingers that started over the UI are painted too.
  bool forceDrag = false;

  // Empties the finger list; a finger still down comes back next frame as a
  // new one, its started-over-UI flag decided afresh.
  void ClearInputs() { inputManager().Clear(); }

  void Awake() override;

 protected:
  bool ShouldPaintFinger(const engine::PaintFinger& finger) const override {
    return !finger.startedOverGui || forceDrag;
  }
  engine::Vector2 AdjustScreenPoint(const engine::Vector2& point) const override {
    return point + screenPositionOffset;
  }
};
