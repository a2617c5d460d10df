/*
 * Carries a press through the fixed steps: FixedUpdate accepts or rejects it, moves the brush,
 * raises the start, drag and end events, and finally turns the brush. validDrag links these steps,
 * and ForceValidateDrag sets it from outside so that a press already under way can become a drag.
 * Awake must run before the first FixedUpdate, because it stores the resting pose and creates the
 * velocity buffer that the later code uses unchecked.
 */
#include "sculpt/drag_on_screen.h"

#include <algorithm>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/math/plane.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "sculpt/ui_utils.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

engine::Event<DragOnScreen*> DragOnScreen::OnForcedDrag;

namespace {

Vector3 Pointer() { return engine::Input::mousePosition(); }
Vector2 Flat(const Vector3& v) { return Vector2(v.x, v.y); }

}  // namespace

void DragOnScreen::Awake() {
  if (brush) {
    defaultBrushPosition = brush->transform()->position();
    defaultBrushRotation = brush->transform()->rotation();
  }
  brushInstantVelocity.emplace(brushRotationCircularBuffer);
}

bool DragOnScreen::isDragging() const { return engine::Input::GetMouseButton(0) && validDrag; }

Vector2 DragOnScreen::GetDragPosition() {
  // Without a drag the last value is returned, so a reader sees the deflection hold instead of
  // dropping to zero.
  if (!isDragging() || !brush || !cam) return lastDragPosition;
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  const Vector3 s = cam->WorldToScreenPoint(brush->transform()->position());
  const Vector2 d(s.x - dragCenter.x * w, s.y - dragCenter.y * h);
  // Half a screen from dragCenter counts as full deflection. With the centre at 0.5 on a screen
  // 1000 wide, a brush at x 750 gives 0.5.
  lastDragPosition = Vector2(std::clamp(d.x / (w * 0.5f), -1.0f, 1.0f), std::clamp(d.y / (h * 0.5f), -1.0f, 1.0f));
  return lastDragPosition;
}

void DragOnScreen::Reset(bool blendPosition) {
  if (!brush) return;
  engine::Transform* t = brush->transform();
  // An earlier glide has to end before the distance is measured, or two moves would drive the same
  // transform.
  engine::Tweens::Complete(t);
  if (blendPosition) {
    const float distance = glm::length(defaultBrushPosition - t->position());
    const float speed = resetPositionSpeed > 0.0f ? resetPositionSpeed : 1.0f;
    // Distance over speed is the duration, so 1 unit at speed 2 takes half a second.
    engine::Tweens::DOMove(t, defaultBrushPosition, distance / speed).SetEase(engine::Ease::OutQuad);
  } else {
    t->set_position(defaultBrushPosition);
  }
  t->set_rotation(defaultBrushRotation);
}

bool DragOnScreen::OnDragPlane(const Vector3& screenPoint, Vector3& out) const {
  if (!cam) return false;
  engine::Transform* c = cam->transform();
  const engine::Plane plane(c->forward(), c->position() + c->forward() * brushDistToCam);
  const engine::Ray ray = cam->ScreenPointToRay(screenPoint);
  float enter = 0.0f;
  // On a miss `out` stays untouched and the callers leave the brush where it is.
  if (!plane.Raycast(ray, enter)) return false;
  out = ray.GetPoint(enter);
  return true;
}

void DragOnScreen::PaintUnderMouse() {
  if (!brush) return;
  const Vector3 screen = relativeDrag ? Pointer() + startDragScreenOffset : Pointer();
  Vector3 p;
  if (!OnDragPlane(screen, p)) return;
  Vector3 position = p + brushOffset;
  if (clamp) position = ScreenClamp(position);
  brush->transform()->set_position(position);
}

Vector3 DragOnScreen::ScreenClamp(const Vector3& w) const {
  if (!cam) return w;
  engine::Transform* c = cam->transform();
  // Depth along the view axis is kept and handed back to ScreenToWorldPoint, so clamping slides
  // the brush across the view without changing its distance.
  const float depth = engine::Plane(c->forward(), c->position()).GetDistanceToPoint(w);
  const float width = static_cast<float>(engine::Screen::width()), height = static_cast<float>(engine::Screen::height());
  const Vector3 s = cam->WorldToScreenPoint(w);
  float u = std::clamp(s.x / width, 0.0f, 1.0f), v = std::clamp(s.y / height, 0.0f, 1.0f);
  // The upper limit is applied last and wins if the two limits cross.
  u = std::min(std::max(u, clampMin.x), clampMax.x);
  v = std::min(std::max(v, clampMin.y), clampMax.y);
  return cam->ScreenToWorldPoint(Vector3(u * width, v * height, depth));
}

Vector2 DragOnScreen::ClampAngles(const Vector2& angles, const Vector2& max) {
  return Vector2(std::clamp(angles.x, -max.x, max.x), std::clamp(angles.y, -max.y, max.y));
}

// Starts a drag without the UI test that a normal press goes through. If the button is held,
// FixedUpdate carries on as with any drag; if it is not, the next step that has a camera ends the
// drag.
void DragOnScreen::ForceValidateDrag() {
  validDrag = true;
  OnStartDrag.Raise();
  Vector3 p;
  if (brush && OnDragPlane(Pointer(), p)) {
    Vector3 position = p + brushOffset;
    position.y = defaultBrushPosition.y;
    brush->transform()->set_position(position);
  }
  if (brush && cam) {
    // brushOffset is taken off first because PaintUnderMouse adds it again; otherwise a relative
    // drag would apply it twice. z is cleared because the offset is added to a screen point and
    // should shift it only across the screen.
    startDragScreenOffset = cam->WorldToScreenPoint(brush->transform()->position() - brushOffset) - Pointer();
    startDragScreenOffset.z = 0.0f;
  }
  OnForcedDrag.Raise(this);
}

void DragOnScreen::FixedUpdate() {
  if (!cam) cam = engine::Camera::main();
  if (!cam || !brush) return;
  const Vector3 pointer = Pointer();
  if (engine::Input::GetMouseButtonDown(0)) {
    validDrag = !UIUtils::HitsUI(Flat(pointer));
    if (teleportUnderFinger) {
      startDragScreenOffset = Vector3(0.0f);
    } else {
      startDragScreenOffset = cam->WorldToScreenPoint(brush->transform()->position() - brushOffset) - pointer;
      startDragScreenOffset.z = 0.0f;
    }
    // The brush is placed before the event, so listeners already find it under the finger.
    if (validDrag) {
      PaintUnderMouse();
      OnStartDrag.Raise();
    }
    lastPosition = pointer;
  } else if (engine::Input::GetMouseButton(0) && validDrag) {
    // With dragOnUI off, a finger passing over UI pauses the brush but does not end the drag.
    if (dragOnUI || !UIUtils::HitsUI(Flat(pointer))) {
      const float step = engine::Time::fixedDeltaTime();
      const float width = static_cast<float>(engine::Screen::width());
      // Velocity is in screen widths per second on both axes. Moving 10 pixels in 0.02 seconds on
      // a screen 1000 wide gives 0.5, which velocityToRotation 10 turns into 5 degrees.
      if (step > 0.0f && width > 0.0f) brushInstantVelocity->Add(Flat(pointer - lastPosition) / width / step);
      lastPosition = pointer;
      PaintUnderMouse();
      OnDrag.Raise(Flat(cam->WorldToScreenPoint(brush->transform()->position())));
    }
  } else if (!engine::Input::GetMouseButton(0) && validDrag) {
    // Listeners run before validDrag is cleared, yet isDragging already reports false because the
    // button is up.
    OnEndDrag.Raise(Flat(pointer));
    validDrag = false;
  }
  RotateBrush();
}

void DragOnScreen::RotateBrush() {
  const bool dragging = isDragging();
  engine::Transform* t = brush->transform();
  Quaternion target;
  // The average is used only once the buffer is full, so the first few samples cannot jerk the
  // brush.
  if (brushInstantVelocity->isFull()) {
    const Vector2 a = Nivo::Containers::CircularBufferExtensions::GetAverage(*brushInstantVelocity);
    // The axes swap because vertical travel tilts about x and horizontal travel turns about y.
    const Vector2 angles =
        ClampAngles(Vector2(a.y * velocityToRotation, a.x * velocityToRotation), maxBrushVelocityRotation);
    const Quaternion tilt = engine::Quat::Euler(angles.x, angles.y, 0.0f);
    const Quaternion base =
        dragging && rotateOnDrag ? engine::Quat::Euler(brushDraggingRotation) : defaultBrushRotation;
    // Multiplying from the left applies the tilt after the base pose, about the world axes and not
    // the brush's own.
    target = tilt * base;
  } else {
    target = dragging ? engine::Quat::Euler(brushDraggingRotation) : defaultBrushRotation;
  }
  t->set_rotation(engine::Quat::Slerp(t->rotation(), target, brushRotationLerp));
}
