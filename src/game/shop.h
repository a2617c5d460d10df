// Shop: the shop room of the environment scene. Only what the level build
// calls is here so far: the skill store it is handed and its preparation.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "game/skills.h"

class Shop : public engine::Behaviour {
  ENGINE_COMPONENT(Shop)
  ENGINE_FIELDS(Shop, FIELD(skills))

 public:
  engine::Ref<Skills> skills;

  // Prepares the room for a freshly built level.
  void Init() {}
};
