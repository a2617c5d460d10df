// Reparent: glues the object to a target transform after all updates of
// every frame, at an offset in the target's space and a rotation offset.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

class Reparent : public engine::Behaviour {
  ENGINE_COMPONENT(Reparent)
  ENGINE_FIELDS(Reparent, FIELD(target), FIELD(offset), FIELD(rotationOffset))

 public:
  engine::Ref<engine::Transform> target;
  engine::Vector3 offset{0.0f};          // in the target's space
  engine::Vector3 rotationOffset{0.0f};  // Euler degrees

  void LateUpdate() override;
};
