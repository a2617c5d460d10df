// MouseEnable: one object shown while the pointer is pressed, another while
// it is not.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/data/fields.h"

class MouseEnable : public engine::Behaviour {
  ENGINE_COMPONENT(MouseEnable)
  ENGINE_FIELDS(MouseEnable, FIELD(enableWhenClick), FIELD(enbaleWhenNoClick))

 public:
  engine::Ref<engine::GameObject> enableWhenClick;
  engine::Ref<engine::GameObject> enbaleWhenNoClick;

  void Update() override;
};
