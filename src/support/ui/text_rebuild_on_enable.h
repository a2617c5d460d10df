// TextRebuildOnEnable: rebuilds a text's glyphs each time it is shown, and
// when the game regains focus, so that it never shows stale glyphs.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "engine/ui/text.h"

class TextRebuildOnEnable : public engine::Behaviour {
  ENGINE_COMPONENT(TextRebuildOnEnable)
  ENGINE_FIELDS(TextRebuildOnEnable, FIELD(onFocusToo))

 public:
  engine::CanvasUpdate canvasUpdate = engine::CanvasUpdate::LatePreRender;
  bool onFocusToo = true;

  void Awake() override;
  void OnEnable() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  engine::Ref<engine::Text> text;
};
