// ForceAutoTranslate: translates the label on its own object, once, the
// first time it is enabled with a text manager and a non-empty text.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

namespace Nivo::UI {

class ForceAutoTranslate : public engine::Behaviour {
  ENGINE_COMPONENT(ForceAutoTranslate)
  ENGINE_FIELDS(ForceAutoTranslate, FIELD(translated))

 public:
  bool translated = false;

  void OnEnable() override;
};

}  // namespace Nivo::UI
