// Shop: the shop room of the environment scene. Only what the level build
// and the screens call is here so far: the skill store it is handed, its
// preparation, and whether its upgrade show is running (the screens keep
// the UI blocked meanwhile).
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/data/fields.h"
#include "game/skills.h"

class Shop : public engine::Behaviour {
  ENGINE_COMPONENT(Shop)
  ENGINE_FIELDS(Shop, FIELD(skills))

 public:
  engine::Ref<Skills> skills;

  // An upgrade show started (true) or ended (false).
  static inline engine::Event<bool> OnUpgrading;

  // Prepares the room for a freshly built level.
  void Init() {}
  bool isUpgrading() const { return upgrading; }
  // The upgrade show starts or ends.
  void SetUpgrading(bool value) {
    upgrading = value;
    OnUpgrading.Raise(value);
  }

 private:
  bool upgrading = false;
};
