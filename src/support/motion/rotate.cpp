/*
 * Accumulates Euler angles in a field, so a rotation set by other code is overwritten next frame.
 */
#include "support/motion/rotate.h"

#include "engine/core/math/quaternion.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void Rotate::OnEnable() { angles = transform()->eulerAngles(); }

void Rotate::Update() {
  angles += speed * engine::Time::deltaTime();
  transform()->set_rotation(engine::Quat::Euler(angles));
}
