// LookAtY: turns an object about the vertical axis only, toward a target
// (the world origin without one).
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"

class LookAtY : public engine::Behaviour {
  ENGINE_COMPONENT(LookAtY)
  ENGINE_FIELDS(LookAtY, FIELD(toLookAt))

 public:
  engine::Ref<engine::Transform> toLookAt;

  void LateUpdate() override;
};
