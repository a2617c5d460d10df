// DragInterceptor: sits on a scrolling item strip and reports a quick
// one-axis swipe that starts inside the strip, so that the strip can hand
// the swipe over to the dragged item.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

class DragInterceptor : public engine::Behaviour {
  ENGINE_COMPONENT(DragInterceptor)
  ENGINE_FIELDS(DragInterceptor, FIELD(horizontal), FIELD(dragDelta), FIELD(dragTime), FIELD(maxOtherDirectionDelta))

 public:
  // The swipe to detect is horizontal, else vertical.
  bool horizontal = false;
  // Distance along the swipe axis, as a fraction of the screen along it, that triggers.
  float dragDelta = 0.02f;
  // Seconds after the touch within which the swipe must happen.
  float dragTime = 0.5f;
  // Largest cross-axis movement, as a fraction of the screen along that axis.
  float maxOtherDirectionDelta = 0.02f;

  // Start and current pointer positions, pixels.
  engine::Event<engine::Vector2, engine::Vector2> OnDrag;

  void Awake() override;
  void Update() override;

 private:
  engine::Ref<engine::RectTransform> rectTransform;
  engine::Ref<engine::Canvas> canvas;
  engine::Vector3 startDragPosition{0.0f};
  float startDragTime = 0.0f;
  bool validDrag = false;
};
