/*
 * Writes the local scale as amount times SinMove's wave plus valueOffset. The clock counts from
 * the latest enable, while the random start offset is drawn once and kept.
 */
#include "support/motion/sin_scale.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "support/motion/sin_move.h"

float SinScale::globalTimeScale = 1.0f;
float SinScale::globalTimeOffset = 0.0f;

float SinScale::Now() const {
  return ignorePause ? engine::Time::realtimeSinceStartup() : engine::Time::time();
}

void SinScale::OnEnable() {
  if (firstEnable) {
    firstEnable = false;
    if (randomStartTime) timeOffset += engine::Random::Range(0.0f, 1000.0f);
  }
  // Evaluate subtracts this from the clock Now() picks, so changing ignorePause while enabled
  // mixes two clocks and makes the phase jump.
  startTime = Now();
  Evaluate();
}

void SinScale::Update() { Evaluate(); }

void SinScale::Evaluate() {
  const float t = (Now() - startTime) * globalTimeScale + timeOffset + globalTimeOffset;
  const engine::Vector3 w(SinMove::FlatSin(t * speed.x + offset.x, flatness),
                          SinMove::FlatSin(t * speed.y + offset.y, flatness),
                          SinMove::FlatSin(t * speed.z + offset.z, flatness));
  transform()->set_localScale(amount * w + valueOffset);
}
