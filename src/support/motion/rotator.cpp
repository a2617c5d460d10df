/*
 * Turns the current rotation a little further each frame, scaled by frame time.
 */
#include "support/motion/rotator.h"

#include "engine/core/math/vector.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void Rotator::Update() {
  transform()->Rotate(engine::Vec3::up, rotationSpeed * engine::Time::deltaTime(), engine::Space::Self);
}
