// BounceOnEnable: a punch of the scale each time the object is shown.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

class BounceOnEnable : public engine::Behaviour {
  ENGINE_COMPONENT(BounceOnEnable)
  ENGINE_FIELDS(BounceOnEnable, FIELD(bounce), FIELD(delay), FIELD(duration), FIELD(vibrato), FIELD(elasticity))

 public:
  engine::Vector3 bounce{0.5f, 0.5f, 0.5f};
  float delay = 0.0f;
  float duration = 0.25f;
  int vibrato = 5;
  float elasticity = 0.5f;

  // Completes any tween of the transform, then punches its scale.
  void OnEnable() override;
  // Completes the punch.
  void OnDisable() override;
};
