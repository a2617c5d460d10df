/*
 * Copies the target's pose without changing the hierarchy; the target's scale also stretches the
 * offset.
 */
#include "support/motion/reparent.h"

#include "engine/core/math/quaternion.h"

void Reparent::LateUpdate() {
  engine::Transform* t = target.get();
  if (!t) return;
  transform()->set_position(t->TransformPoint(offset));
  transform()->set_rotation(t->rotation() * engine::Quat::Euler(rotationOffset));
}
