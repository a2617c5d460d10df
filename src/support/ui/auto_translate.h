// AutoTranslate: when created, translates every label of the loaded scenes
// (inactive ones too) through the "global" text table. A label is translated
// at most once in a run, so a later sweep leaves texts set by code alone.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"

namespace engine {
class Text;
}

namespace Nivo::UI {

class AutoTranslate : public engine::Behaviour {
  ENGINE_COMPONENT(AutoTranslate)

 public:
  void Awake() override;

  // Translates every label not marked with DisableAutoTranslate; nothing
  // without a registered text manager.
  static void TranslateAll();
  // Translates one label unless it was translated before in this run; true
  // when it was translated now. Nothing without a text manager.
  static bool TranslateOnce(engine::Text* label);
  // Tests: forgets which labels were translated.
  static void ResetForTests();
};

}  // namespace Nivo::UI
