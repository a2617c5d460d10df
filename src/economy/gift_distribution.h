// GiftDistribution: the popup that hands over the item the unlock gauge
// completed. For now it only holds the item and tells its owner when it
// closes; the hand-over itself comes with the popup's own screen.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/data/fields.h"
#include "game/scriptable_item.h"

class GiftDistribution : public engine::Behaviour {
  ENGINE_COMPONENT(GiftDistribution)
  ENGINE_FIELDS(GiftDistribution, FIELD(toGive))

 public:
  engine::Ref<ScriptableItem> toGive;

  // The popup closed (its object or the component was disabled).
  engine::Event<> OnDisabled;

  GiftDistribution() = default;
  GiftDistribution(const GiftDistribution& other) = default;

  void OnDisable() override;
};
