// RotateRandomlyOnEnable: gives the object a random world rotation when it
// is enabled.
#pragma once

#include "engine/core/behaviour.h"

class RotateRandomlyOnEnable : public engine::Behaviour {
  ENGINE_COMPONENT(RotateRandomlyOnEnable)

 public:
  // Euler angles (360 r1, 360 r2, 360 r3), drawn in the order x, y, z.
  void OnEnable() override;
};
