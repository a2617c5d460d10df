// ArtificialGravity: pushes the rigid body on the same object with a gravity
// of its own at every physics step, while the body is awake and dynamic.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"
#include "engine/physics/rigidbody.h"

class ArtificialGravity : public engine::Behaviour {
  ENGINE_COMPONENT(ArtificialGravity)
  ENGINE_FIELDS(ArtificialGravity, FIELD(gravity))

 public:
  engine::Vector3 gravity{0.0f, -9.81f, 0.0f};
  // Found when the component is created.
  engine::Ref<engine::Rigidbody> rbody;

  void Awake() override;
  void FixedUpdate() override;
};
