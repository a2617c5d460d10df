// RandomAnimatorTime: moves the animator on the same object on by a random 0
// to 1 seconds when enabled, so that copies of one animation do not play in
// step.
#pragma once

#include "engine/core/behaviour.h"

class RandomAnimatorTime : public engine::Behaviour {
  ENGINE_COMPONENT(RandomAnimatorTime)

 public:
  void OnEnable() override;
};
