// SphericalDrag: a one-finger drag turned into a position in [-1, 1]^2 that
// steers a tool around a centre. Only the drag position is here so far; the
// sculpting tools build the rest.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"

class SphericalDrag : public engine::Behaviour {
  ENGINE_COMPONENT(SphericalDrag)

 public:
  engine::Vector2 position{0.0f};
};
