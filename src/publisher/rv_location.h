// RVLocation: marks a screen or button that offers a rewarded video, so that
// analytics can count how often the offer is shown and taken.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/data/fields.h"

class RVLocation : public engine::Behaviour {
  ENGINE_COMPONENT(RVLocation)
  ENGINE_FIELDS(RVLocation, FIELD(location))

 public:
  // The placement name.
  std::string location;

  static inline engine::Event<const std::string&> OnShow;
  static inline engine::Event<const std::string&> OnClicked;

  void OnEnable() override;
  // A rewarded video was asked for at `location`.
  static void Click(const std::string& location);
};
