/*
 * Turns pointer movement into a clamped two-axis drag position and poses the tool from it. Update
 * starts, continues or ends a drag; each Drag step adds the movement since the last one, poses the
 * tool and then raises OnDragged, so listeners find the new position. ComputePositionFromTransform
 * goes the other way, from the tool's present pose to a drag position.
 */
#include "sculpt/spherical_drag.h"

#include "engine/core/math/mathf.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "sculpt/ui_utils.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 PointerPosition() {
  const Vector3 p = engine::Input::mousePosition();
  return Vector2(p.x, p.y);
}

}  // namespace

void SphericalDrag::Update() {
  if (engine::Input::GetMouseButtonDown(0) && !UIUtils::HitsUI(PointerPosition())) {
    // Starting from the pointer itself makes the first step one of zero movement, so the distance
    // from the last touch is not added.
    lastDragPosition = PointerPosition();
    Drag();
    validDrag = true;
    return;
  }
  if (engine::Input::GetMouseButton(0) && validDrag) {
    Drag();
    return;
  }
  validDrag = false;
}

void SphericalDrag::ValidateDrag() {
  validDrag = true;
  lastDragPosition = PointerPosition();
}

void SphericalDrag::Drag() {
  const Vector2 p = PointerPosition();
  lastPosition = position;
  const float width = static_cast<float>(engine::Screen::width());
  // Both axes are divided by the screen width, so equal finger movements count equally. With a
  // sensitivity of 5 and a width of 1000 pixels, 100 pixels change the position by 0.5.
  if (width > 0.0f) position += (p - lastDragPosition) * (currentSettings().dragSensitivity / width);
  position.x = engine::Mathf::Clamp(position.x, -1.0f, 1.0f);
  position.y = engine::Mathf::Clamp(position.y, -1.0f, 1.0f);
  RotateAndMoveGo();
  lastDragPosition = p;
  OnDragged.Raise();
}

Quaternion SphericalDrag::EulerZYXToQuaternion(const Vector3& angles) {
  return engine::Quat::AngleAxis(angles.z, engine::Vec3::forward) *
         engine::Quat::AngleAxis(angles.y, engine::Vec3::up) * engine::Quat::AngleAxis(angles.x, engine::Vec3::right);
}

Quaternion SphericalDrag::ComputeBaseRotation(const Vector2& positionToUse) {
  const Settings& s = currentSettings();
  const Quaternion centerRotation = center ? center->rotation() : engine::Quat::Identity();
  // Vertical drag turns about the right axis, horizontal drag (negated) about the up axis. With
  // anglesMovement 100 and no offset, position (0.5, 0.2) gives 20 and -50 degrees.
  return centerRotation * EulerZYXToQuaternion(Vector3(positionToUse.y * s.anglesMovement.x + s.anglesOffset.x,
                                                       -positionToUse.x * s.anglesMovement.y + s.anglesOffset.y, 0.0f));
}

void SphericalDrag::RotateAndMoveGo() {
  if (!go) return;
  const Settings& s = currentSettings();
  const Quaternion base = ComputeBaseRotation(position);
  Vector3 target = base * s.baseRotationAxis * s.distance;
  if (center) {
    target += center->position() + center->right() * (position.x * s.translationAmount) +
              center->up() * (position.y * s.translationAmount);
  } else {
    target += engine::Vec3::right * (position.x * s.translationAmount) +
              engine::Vec3::up * (position.y * s.translationAmount);
  }
  engine::Transform* t = go->transform();
  const Vector3 current = t->position();
  // Covers a share of the remaining way, so below 1 the tool trails its target: at 0.5, a quarter
  // of the way is left after two calls.
  t->set_position(current + (target - current) * s.positionLerp);
  t->set_rotation(engine::Quat::Slerp(t->rotation(), base * EulerZYXToQuaternion(s.rotationOffset), s.rotationSlerp));
}

void SphericalDrag::ComputePositionFromTransform(float searchIncrement) {
  // Tries each grid point and keeps the first one with the smallest angle between the up axes;
  // 0.025 means about 6,500 trials. The increment must be positive or the loops would not end.
  if (go && searchIncrement > 0.0f) {
    const Vector3 up = go->transform()->up();
    const Quaternion offset = EulerZYXToQuaternion(currentSettings().rotationOffset);
    float best = 180.0f;
    // Single-precision accumulation on purpose: the grid's values are those
    // of repeated float additions (with 0.025 the last is 0.9999992).
    for (float b = -1.0f; b <= 1.0f; b += searchIncrement)
      for (float c = -1.0f; c <= 1.0f; c += searchIncrement) {
        const Quaternion r = ComputeBaseRotation(Vector2(b, c)) * offset;
        const float a = engine::Vec3::Angle(up, r * engine::Vec3::up);
        if (a < best) {
          position = Vector2(b, c);
          best = a;
        }
      }
  }
  // A drag in progress goes on from the position found: the pointer's present place becomes the
  // new base, and the velocity starts again from zero.
  if (validDrag && engine::Input::GetMouseButton(0)) {
    lastPosition = position;
    lastDragPosition = PointerPosition();
  }
  RotateAndMoveGo();
}

Vector2 SphericalDrag::GetInstantVelocity() const {
  const float dt = engine::Time::deltaTime();
  if (!validDrag || dt <= 0.0f) return Vector2(0.0f);
  return (lastPosition - position) / dt;
}
