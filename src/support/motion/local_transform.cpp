/*
 * Writes a stored pose, or a blend of two, to a transform's local values; a null transform is
 * ignored.
 */
#include "support/motion/local_transform.h"

#include "engine/core/math/quaternion.h"

void LocalTransform::ApplyTo(engine::Transform* trans) const {
  if (!trans) return;
  trans->set_localPosition(localPosition);
  trans->set_localRotation(engine::Quat::Euler(localRotation));
  trans->set_localScale(localScale);
}

void LocalTransform::Lerp(engine::Transform* trans, const LocalTransform& a, const LocalTransform& b, float t) {
  if (!trans) return;
  trans->set_localPosition(engine::Vec3::Lerp(a.localPosition, b.localPosition, t));
  // Angles blend as plain numbers, so 350 to 10 at t = 0.5 gives 180, not 0.
  trans->set_localRotation(engine::Quat::Euler(engine::Vec3::Lerp(a.localRotation, b.localRotation, t)));
  trans->set_localScale(engine::Vec3::Lerp(a.localScale, b.localScale, t));
}
