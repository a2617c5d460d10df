// SinScale: an idle pulse of the local scale along a flattened sine per
// axis, evaluated when enabled and every frame, on game time (frozen while
// paused) or, with `ignorePause`, on real time.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

class SinScale : public engine::Behaviour {
  ENGINE_COMPONENT(SinScale)
  ENGINE_FIELDS(SinScale, FIELD(amount), FIELD(speed), FIELD(offset), FIELD(valueOffset), FIELD(timeOffset),
                FIELD(randomStartTime), FIELD(flatness), FIELD(ignorePause))

 public:
  engine::Vector3 amount{0.0f};
  engine::Vector3 speed{0.0f};
  engine::Vector3 offset{0.0f};
  engine::Vector3 valueOffset{1.0f};
  float timeOffset = 0.0f;
  bool randomStartTime = false;
  int flatness = 1;
  bool ignorePause = false;

  static float globalTimeScale;
  static float globalTimeOffset;

  void Evaluate();
  void OnEnable() override;
  void Update() override;

  float startTime = 0.0f;
  bool firstEnable = true;

 private:
  float Now() const;
};
