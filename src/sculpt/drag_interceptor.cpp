/*
 * Follows one press from touch to swipe: the press frame decides whether it counts and records its
 * start, and later frames measure the travel from there until the swipe is reported or ruled out.
 */
#include "sculpt/drag_interceptor.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform_utility.h"

using engine::Vector2;

void DragInterceptor::Awake() {
  rectTransform = GetComponent<engine::RectTransform>();
  canvas = GetComponentInParent<engine::Canvas>(true);
}

void DragInterceptor::Update() {
  const engine::Vector3 pointer = engine::Input::mousePosition();
  if (engine::Input::GetMouseButtonDown(0)) {
    Vector2 local(0.0f);
    // An overlay canvas has no camera of its own, so the conversion gets null for it.
    engine::Camera* camera =
        canvas && canvas->renderMode() != engine::RenderMode::ScreenSpaceOverlay ? canvas->worldCamera() : nullptr;
    if (!rectTransform || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                              rectTransform.get(), Vector2(pointer.x, pointer.y), camera, local)) {
      validDrag = false;
      return;
    }
    const engine::Rect r = rectTransform->rect();
    // Scaled to the rectangle, 0 to 1 on each axis is inside, wherever the pivot lies.
    const float u = (local.x - r.xMin()) / r.width, v = (local.y - r.yMin()) / r.height;
    validDrag = u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
    startDragPosition = pointer;
    startDragTime = engine::Time::time();
    return;
  }
  if (!engine::Input::GetMouseButton(0) || !validDrag) return;
  if (engine::Time::time() - startDragTime > dragTime) return;
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  const float dx = std::abs(pointer.x - startDragPosition.x), dy = std::abs(pointer.y - startDragPosition.y);
  const float cross = horizontal ? dy / h : dx / w;
  // Too much sideways travel ends the press for good, even if the finger comes back. With the
  // defaults, a vertical swipe on a 1000 by 2000 screen fires at 40 pixels up and is cancelled at
  // 20 pixels sideways.
  if (cross >= maxOtherDirectionDelta) {
    validDrag = false;
    return;
  }
  if (horizontal ? !(dx > dy) : !(dy > dx)) return;
  const float main = horizontal ? dx / w : dy / h;
  if (main < dragDelta) return;
  OnDrag.Raise(Vector2(startDragPosition.x, startDragPosition.y), Vector2(pointer.x, pointer.y));
  // Clearing the flag limits a press to one event.
  validDrag = false;
}
