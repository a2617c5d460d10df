/*
 * Turns swipes into two clamped angles and applies them on top of the rotation stored in Awake.
 * While the button is held, each FixedUpdate adds the pointer's movement since the one before; a
 * release forgets the pointer but keeps the angles, and enabling sets them back to zero.
 */
#include "sculpt/swipe_rotate.h"

#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"

using engine::Vector2;

void SwipeRotate::Awake() { defaultRotation = transform()->rotation(); }

void SwipeRotate::OnEnable() {
  dragged = false;
  rotationX = 0.0f;
  rotationY = 0.0f;
  ApplyRotation();
}

void SwipeRotate::ApplyRotation() {
  transform()->set_localRotation(defaultRotation * engine::Quat::Euler(rotationX, rotationY, 0.0f));
}

void SwipeRotate::FixedUpdate() {
  const Vector2 none(-1.0f, -1.0f);
  if (!engine::Input::GetMouseButton(0)) {
    lastMousePos = none;
    startDragMousePos = none;
    return;
  }
  const engine::Vector3 p3 = engine::Input::mousePosition();
  const Vector2 p(p3.x, p3.y);
  // (-1, -1) marks a new touch, whose first step only records where it began.
  if (lastMousePos == none) {
    startDragMousePos = p;
  } else {
    const float width = static_cast<float>(engine::Screen::width());
    bool moved = false;
    // Each axis waits for its own threshold, and movement before it is dropped. At 42 degrees per
    // width, 100 of 1000 pixels turn 4.2 degrees.
    if (std::abs(p.x - startDragMousePos.x) >= minPixelsForDrag) {
      rotationY = engine::Mathf::Clamp(rotationY + sensitivity * (p.x - lastMousePos.x) / width, minRotationY,
                                       maxRotationY);
      moved = true;
    }
    if (std::abs(p.y - startDragMousePos.y) >= minPixelsForDrag) {
      rotationX = engine::Mathf::Clamp(rotationX - sensitivity * (p.y - lastMousePos.y) / width, minRotationX,
                                       maxRotationX);
      moved = true;
    }
    if (moved) {
      dragged = true;
      ApplyRotation();
    }
  }
  lastMousePos = p;
}
