// EnableIn: a delayed show. When enabled it hides `toEnable`, and shows it
// once `delay` seconds have passed (real time with `unscaledTime`, else game
// time, which stops while the game is paused). Disabling stops the wait and
// leaves the object hidden.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"

class EnableIn : public engine::Behaviour {
  ENGINE_COMPONENT(EnableIn)
  ENGINE_FIELDS(EnableIn, FIELD(delay), FIELD(toEnable), FIELD(unscaledTime))

 public:
  float delay = 1.0f;
  engine::Ref<engine::GameObject> toEnable;
  bool unscaledTime = false;

  void OnEnable() override;
  void OnDisable() override;
  // Real time since start with `unscaledTime`, else game time.
  float GetTime() const;

 protected:
  engine::Routine EnableCR();
  engine::Coroutine routine;
};
