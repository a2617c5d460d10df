/*
 * Draws three angles on enable and overwrites the world rotation.
 */
#include "support/motion/rotate_randomly_on_enable.h"

#include "engine/core/math/quaternion.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"

void RotateRandomlyOnEnable::OnEnable() {
  // Separate statements fix the draw order, because C++ leaves the evaluation order of arguments
  // unspecified.
  const float x = 360.0f * engine::Random::value();
  const float y = 360.0f * engine::Random::value();
  const float z = 360.0f * engine::Random::value();
  transform()->set_rotation(engine::Quat::Euler(x, y, z));
}
