/*
 * Shifts the world position each physics step; axis is not normalised, so its length multiplies
 * the drawn speed.
 */
#include "support/motion/move.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void Move::Init() { speed = engine::Random::Range(minSpeed, maxSpeed); }

void Move::Start() { Init(); }

void Move::FixedUpdate() {
  transform()->set_position(transform()->position() + axis * speed * engine::Time::fixedDeltaTime());
}
