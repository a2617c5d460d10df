// HapticEvent: asks the haptics hub for a tap when its object is shown (or,
// with `onEnable` false, when it is hidden).
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/data/fields.h"

class HapticEvent : public engine::Behaviour {
  ENGINE_COMPONENT(HapticEvent)
  ENGINE_FIELDS(HapticEvent, FIELD(onEnable), FIELD(strong))

 public:
  bool onEnable = true;
  bool strong = false;
  // Raised with `strong`.
  static engine::Event<bool> OnHapticEvent;

  void OnEnable() override;
  void OnDisable() override;
};
