// InterstitialButton: makes a button an interstitial opportunity, named by
// opportunityName or, when that is empty, by the object's name.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

class InterstitialButton : public engine::Behaviour {
  ENGINE_COMPONENT(InterstitialButton)
  ENGINE_FIELDS(InterstitialButton, FIELD(opportunityName))

 public:
  std::string opportunityName;

  void Awake() override;
  void OnTap();
};
