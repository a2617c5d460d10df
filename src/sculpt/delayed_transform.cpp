/*
 * Eases the object in world space toward an anchor computed from its parent each frame, starting
 * from its own stored position so that the parent's motion does not carry it along.
 */
#include "sculpt/delayed_transform.h"

#include "engine/core/math/quaternion.h"
#include "engine/core/transform.h"

void DelayedTransform::Awake() { defaultLocalPosition = transform()->localPosition(); }

void DelayedTransform::OnEnable() { currentPosition = transform()->position(); }

void DelayedTransform::Update() {
  engine::Transform* t = transform();
  engine::Transform* parent = t->parent();
  const engine::Vector3 anchor = (parent ? parent->TransformPoint(defaultLocalPosition) : defaultLocalPosition) + offset;
  if (delayed) {
    const engine::Vector3 d = currentPosition - anchor;
    const float length = glm::length(d);
    // The target is the nearest point on the sphere around the anchor. At 0.3 away, with radius
    // 0.1 and lerp 0.35, one frame leaves 0.23.
    if (length > delayRadius)
      currentPosition = engine::Vec3::Lerp(currentPosition, anchor + d / length * delayRadius, followPositionLerp);
  } else {
    currentPosition = engine::Vec3::Lerp(currentPosition, anchor, backPositionLerp);
  }
  t->set_position(currentPosition);
  if (lookAtParent && parent) {
    const engine::Vector3 away = currentPosition - parent->position();
    if (glm::dot(away, away) > 0.0f)
      t->set_rotation(engine::Quat::LookRotation(away) * engine::Quat::Euler(lookAtParentOffset));
  }
}
