// LocalTransform: a local pose (position, Euler rotation, scale) kept as a
// record, applied to a transform or blended between two poses.
#pragma once

#include "engine/core/math/vector.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

class LocalTransform {
  ENGINE_FIELDS(LocalTransform, FIELD(localPosition), FIELD(localRotation), FIELD(localScale))

 public:
  engine::Vector3 localPosition{0.0f};
  engine::Vector3 localRotation{0.0f};  // Euler degrees
  engine::Vector3 localScale{1.0f};

  void ApplyTo(engine::Transform* trans) const;
  // Sets the transform to the pose between a and b at t (clamped to [0, 1]):
  // position and scale lerped, rotation from the lerped Euler angles (per
  // component, not the shortest turn).
  static void Lerp(engine::Transform* trans, const LocalTransform& a, const LocalTransform& b, float t);
};
