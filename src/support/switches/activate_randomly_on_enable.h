// ActivateRandomlyOnEnable: when enabled, shows one object of its list, drawn
// at random, and hides the others. A missing entry can be drawn; then every
// listed object is hidden.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"

class ActivateRandomlyOnEnable : public engine::Behaviour {
  ENGINE_COMPONENT(ActivateRandomlyOnEnable)
  ENGINE_FIELDS(ActivateRandomlyOnEnable, FIELD(toEnable))

 public:
  std::vector<engine::Ref<engine::GameObject>> toEnable;

  void OnEnable() override;
};
