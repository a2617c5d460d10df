// Rotator: spins the object about its own up axis.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

class Rotator : public engine::Behaviour {
  ENGINE_COMPONENT(Rotator)
  ENGINE_FIELDS(Rotator, FIELD(rotationSpeed))

 public:
  float rotationSpeed = 0.0f;  // degrees per second

  void Update() override;
};
