/*
 * Swings the local rotation around startRot with SinMove's wave. OnEnable captures startRot once,
 * so that later enables do not build on a tilted pose, and resets the clock that FixedUpdate
 * advances.
 */
#include "support/motion/sin_rotate.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "support/motion/sin_move.h"

void SinRotate::OnEnable() {
  if (firstEnable) {
    firstEnable = false;
    startRot = transform()->localRotation();
  }
  t = randomStartTime ? engine::Random::Range(0.0f, 1000.0f) : 0.0f;
  Evaluate();
}

void SinRotate::FixedUpdate() {
  // Evaluating before advancing makes the first physics step use the same clock value as OnEnable.
  Evaluate();
  t += engine::Time::fixedDeltaTime();
}

void SinRotate::Evaluate() {
  const float p = t + timeOffset;
  const engine::Vector3 w(SinMove::FlatSin(p * speed.x + offset.x, flatness),
                          SinMove::FlatSin(p * speed.y + offset.y, flatness),
                          SinMove::FlatSin(std::sin(p * speed.z + offset.z), flatness));
  const engine::Vector3 angles = amount * (factorOffset + w);
  transform()->set_localRotation(startRot * engine::Quat::Euler(angles));
}
