/*
 * Casts the finger, shifted by an offset fixed when the drag starts, onto a plane, pulls the point
 * back towards the limits and moves the object there; Start must record the start position first,
 * since the limits are measured from it.
 */
#include "sculpt/draggable.h"

#include "engine/core/game_object.h"
#include "engine/core/math/plane.h"
#include "engine/input/input.h"
#include "sculpt/ui_utils.h"

using engine::Vector3;

void Draggable::Init() {
  startPosition = overrideStartPosition ? overrideStartPosition->position() : transform()->position();
}

void Draggable::Start() {
  if (rotatePlanes) {
    // Normals are turned in place, so a second pass would turn them twice. Init can be repeated
    // without that effect.
    for (SerializablePlane& p : planeConstraints) p.normal = transform()->TransformDirection(p.normal);
    plane.normal = transform()->TransformDirection(plane.normal);
  }
  Init();
}

void Draggable::OnMouseDrag() {
  if (!enabled() || !validDrag) return;
  if (!cam) cam = engine::Camera::main();
  if (!cam) return;
  const Vector3 pointer = engine::Input::mousePosition();
  if (!dragging) {
    if (UIUtils::HitsUI(engine::Vector2(pointer.x, pointer.y))) {
      validDrag = false;  // tried again next frame
      return;
    }
    dragging = true;
    validDrag = true;
    const Vector3 screen = cam->WorldToScreenPoint(transform()->position());
    startDragScreenOffset = Vector3(screen.x - pointer.x, screen.y - pointer.y, 0.0f);
    RaiseDragStart();
  }
  const engine::Plane dragPlane(plane.normal, PlanePoint(plane));
  const engine::Ray ray = cam->ScreenPointToRay(pointer + startDragScreenOffset);
  float enter = 0.0f;
  if (!dragPlane.Raycast(ray, enter)) return;
  Vector3 p = ray.GetPoint(enter);
  if (maxDistanceToStartPosition > 0.0f && engine::Vec3::Distance(p, startPosition) > maxDistanceToStartPosition) {
    // With a limit of 2, a start on the plane, a point 3 away and elasticity 0.25, the object ends
    // at 2.25.
    const Vector3 c = dragPlane.ClosestPointOnPlane(
        startPosition + engine::Vec3::Normalized(p - startPosition) * maxDistanceToStartPosition);
    p = engine::Vec3::LerpUnclamped(c, p, elasticity);
  }
  for (const SerializablePlane& constraint : planeConstraints) {
    if (!constraint.active) continue;
    const Vector3 n = engine::Vec3::Normalized(constraint.normal);
    const float d = engine::Vec3::Dot(p - PlanePoint(constraint), n);
    // Positive d is the depth on the forbidden side. At 0.4 deep with elasticity 0.25, 0.3 is
    // taken off and 0.1 stays.
    if (d > 0.0f) p -= n * d * (1.0f - elasticity);
  }
  // Compared before the move; afterwards the distance would be zero.
  const bool moved = engine::Vec3::Distance(transform()->position(), p) > 0.0f;
  transform()->set_position(p);
  RaiseDragged(moved);
}
