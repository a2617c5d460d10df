// A half-line: an origin and a unit direction (normalized on construction).
#pragma once

#include "engine/core/math/vector.h"

namespace engine {

struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f};

  Ray() = default;
  Ray(const Vector3& origin_, const Vector3& direction_)
      : origin(origin_), direction(Vec3::Normalized(direction_)) {}

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
