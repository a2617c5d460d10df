/*
 * Moves an object over a fixed plane by casting the pointer's ray onto it. Init builds the plane,
 * StartDrag fixes the screen offset between pointer and object, and Update turns pointer plus
 * offset into a world position, a snap or a glide home. The dragging and snapped flags carry the
 * state between frames, and the static DragRotate events clear and restore the permission to start
 * a drag.
 */
#include "sculpt/plane_draggable.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "sculpt/drag_rotate.h"
#include "sculpt/ui_utils.h"

using engine::Vector3;

// The normal is perpendicular to both the start-to-end direction and the camera's right axis, so
// the plane holds the whole path and sideways screen movement. It is not rebuilt when the camera
// or the end position moves later; call Init again for that.
void PlaneDraggable::Init() {
  // The caller may add the component and call Init before any frame: the
  // main camera stands in until one is set.
  if (!cam) cam = engine::Camera::main();
  if (!endPosition || !cam) return;
  const Vector3 end = endPosition->position();
  const Vector3 mid = (startPosition + end) * 0.5f;
  const Vector3 dir = engine::Vec3::Normalized(end - startPosition);
  plane = engine::Plane(engine::Vec3::Cross(dir, cam->transform()->right()), mid);
}

void PlaneDraggable::StartDrag() {
  if (dragging) return;
  dragging = true;
  if (teleportUnderFinger) {
    startDragScreenOffset = Vector3(teleportOffset.x * static_cast<float>(engine::Screen::width()),
                                    teleportOffset.y * static_cast<float>(engine::Screen::height()), 0.0f);
  } else if (cam) {
    const Vector3 pointer = engine::Input::mousePosition();
    const Vector3 screen = cam->WorldToScreenPoint(transform()->position());
    // Keeps the grab point: an object at screen x 500 grabbed at x 480 gets an offset of 20 and
    // does not jump to the pointer.
    startDragScreenOffset = Vector3(screen.x - pointer.x, screen.y - pointer.y, 0.0f);
  }
  OnStartDragging.Raise();
}

void PlaneDraggable::OnEnable() {
  canDrag = true;
  dragging = false;
  snapped = false;
  // Removing before adding keeps one subscription however often the component is enabled.
  DragRotate::OnStartDrag.Remove(this, &PlaneDraggable::OnDragRotateStart);
  DragRotate::OnStartDrag.Add(this, &PlaneDraggable::OnDragRotateStart);
  DragRotate::OnEndDrag.Remove(this, &PlaneDraggable::OnDragRotateEnd);
  DragRotate::OnEndDrag.Add(this, &PlaneDraggable::OnDragRotateEnd);
}

void PlaneDraggable::OnDisable() {
  DragRotate::OnStartDrag.Remove(this, &PlaneDraggable::OnDragRotateStart);
  DragRotate::OnEndDrag.Remove(this, &PlaneDraggable::OnDragRotateEnd);
}

void PlaneDraggable::Update() {
  if (!cam) cam = engine::Camera::main();
  const Vector3 pointer = engine::Input::mousePosition();
  engine::Transform* t = transform();
  if (engine::Input::GetMouseButtonDown(0) && !UIUtils::HitsUI(engine::Vector2(pointer.x, pointer.y)) && canDrag) {
    StartDrag();
  } else if (dragging) {
    if (engine::Input::GetMouseButton(0) && cam) {
      const engine::Ray ray = cam->ScreenPointToRay(pointer + startDragScreenOffset);
      float enter = 0.0f;
      const Vector3 end = endPosition ? endPosition->position() : startPosition;
      // A ray that misses the plane yields no distance, so the path's midpoint stands in.
      Vector3 p = plane.Raycast(ray, enter) ? ray.GetPoint(enter) : plane.ClosestPointOnPlane((startPosition + end) * 0.5f);
      std::optional<Vector3> snap;
      if (OnEvaluateSnap)
        snap = OnEvaluateSnap(p);
      else if (endPosition && engine::Vec3::Distance(p, end) <= snapDistance)
        snap = end;
      if (snap) {
        p = *snap;
        snapped = true;
        // Raised on each frame that snaps, before the transform moves, so listeners still see the
        // previous position.
        OnSnapped.Raise();
        // A listener may have destroyed or disabled this object, and it must not be moved after
        // that.
        if (gameObject()->beingDestroyed() || beingDestroyed() || !isActiveAndEnabled()) return;
      } else {
        snapped = false;
      }
      t->set_position(p);
      if (snapped && endPosition)
        t->set_rotation(endPosition->rotation());
      else if (!snapped)
        t->set_position(p + offset);
      OnDragged.Raise();
    } else {
      dragging = false;
      OnEndDragging.Raise();
    }
  }
  // Runs per frame, not per second: at 0.35 the remaining distance shrinks to 65%, then about 42%,
  // then 27%. A snapped object stays where it was released.
  if (!dragging && !snapped) t->set_position(engine::Vec3::LerpUnclamped(t->position(), startPosition, goBackPositionLerp));
}
