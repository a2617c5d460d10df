// Move: moves the object along a world axis at a speed drawn when it starts,
// at every physics step.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

class Move : public engine::Behaviour {
  ENGINE_COMPONENT(Move)
  ENGINE_FIELDS(Move, FIELD(minSpeed), FIELD(maxSpeed), FIELD(axis))

 public:
  float minSpeed = 1.0f;
  float maxSpeed = 1.0f;
  engine::Vector3 axis{0.0f, 0.0f, 1.0f};
  float speed = 0.0f;

  // Draws a new speed in [minSpeed, maxSpeed].
  void Init();
  void Start() override;
  void FixedUpdate() override;
};
