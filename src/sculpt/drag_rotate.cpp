/*
 * Starts a drag when a press off the UI lands near the object's screen point, then adds finger
 * movement to a running angle pair applied on top of the rotation Init recorded.
 */
#include "sculpt/drag_rotate.h"

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "sculpt/ui_utils.h"

using engine::Vector2;
using engine::Vector3;

void DragRotate::Init() {
  startRotation = transform()->localRotation();
  initialized = true;
}

void DragRotate::FixedUpdate() {
  if (!cam) cam = engine::Camera::main();
  const Vector3 pointer3 = engine::Input::mousePosition();
  const Vector2 pointer(pointer3.x, pointer3.y);
  const float width = static_cast<float>(engine::Screen::width());
  if (engine::Input::GetMouseButtonDown(0) && !UIUtils::HitsUI(pointer) && cam && width > 0.0f) {
    const Vector3 screen = cam->WorldToScreenPoint(transform()->position());
    if (engine::Vec2::Distance(pointer, Vector2(screen.x, screen.y)) / width <= maxDistance) {
      // The press only sets the reference point; returning here leaves the first turn to a later
      // step.
      lastDragPosition = pointer;
      dragging = true;
      OnStartDrag.Raise();
      return;
    }
  }
  if (engine::Input::GetMouseButton(0) && dragging && width > 0.0f) {
    // Previous minus current, so on a screen 1000 pixels wide a move of 100 to the right gives d.x
    // = -0.1, or -36 degrees about y at the default sensitivity.
    const Vector2 d = (lastDragPosition - pointer) / width;
    rotation.x += sensitivity * d.y;
    rotation.y += sensitivity * d.x;
    transform()->set_localRotation(startRotation * engine::Quat::Euler(rotation));
    lastDragPosition = pointer;
    OnDrag.Raise(engine::Vec2::Magnitude(d));
  } else if (engine::Input::GetMouseButtonUp(0) && dragging) {
    dragging = false;
    OnEndDrag.Raise();
  }
}

void DragRotate::OnDisable() {
  // Listeners get an end only for a drag that had started.
  if (!dragging) return;
  dragging = false;
  OnEndDrag.Raise();
}
