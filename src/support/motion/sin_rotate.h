// SinRotate: an idle rotation along a flattened sine per axis on top of the
// rotation the object had when first enabled, evaluated once when enabled and
// at every physics step (so it stands still while the game is paused). Its
// clock restarts at every enable.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

class SinRotate : public engine::Behaviour {
  ENGINE_COMPONENT(SinRotate)
  ENGINE_FIELDS(SinRotate, FIELD(amount), FIELD(speed), FIELD(offset), FIELD(factorOffset), FIELD(timeOffset),
                FIELD(randomStartTime), FIELD(flatness))

 public:
  engine::Vector3 amount{0.0f};  // degrees per axis
  engine::Vector3 speed{0.0f};
  engine::Vector3 offset{0.0f};
  engine::Vector3 factorOffset{0.0f};
  float timeOffset = 0.0f;
  bool randomStartTime = false;
  int flatness = 1;

  // The z axis flattens the sine of its phase's sine (a sine applied twice),
  // unlike x and y; the authored idles are tuned to it.
  void Evaluate();
  void OnEnable() override;
  void FixedUpdate() override;

  float t = 0.0f;
  engine::Quaternion startRot{1.0f, 0.0f, 0.0f, 0.0f};
  bool firstEnable = true;
};
