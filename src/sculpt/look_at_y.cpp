/*
 * Turns the object about y towards its target, or the world origin when none is set, and keeps its
 * x and z angles.
 */
#include "sculpt/look_at_y.h"

#include "engine/core/math/quaternion.h"

void LookAtY::LateUpdate() {
  engine::Transform* t = transform();
  const engine::Vector3 target = toLookAt ? toLookAt->position() : engine::Vector3(0.0f);
  const engine::Vector3 dir = target - t->position();
  // A zero direction gives no heading, so the rotation stays.
  if (engine::Vec3::SqrMagnitude(dir) <= 0.0f) return;
  const engine::Vector3 e = t->eulerAngles();
  const float yaw = engine::Quat::EulerAngles(engine::Quat::LookRotation(dir)).y;
  t->set_rotation(engine::Quat::Euler(e.x, yaw, e.z));
}
