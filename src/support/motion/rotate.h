// Rotate: turns the object at a constant speed per axis (degrees per second),
// by Euler angles taken from its world rotation when it is enabled.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

class Rotate : public engine::Behaviour {
  ENGINE_COMPONENT(Rotate)
  ENGINE_FIELDS(Rotate, FIELD(speed))

 public:
  engine::Vector3 speed{0.0f};
  engine::Vector3 angles{0.0f};

  void OnEnable() override;
  void Update() override;
};
