// DisableOnStart: switches its own object off when it starts.
#pragma once

#include "engine/core/behaviour.h"

class DisableOnStart : public engine::Behaviour {
  ENGINE_COMPONENT(DisableOnStart)

 public:
  void Start() override;
};
