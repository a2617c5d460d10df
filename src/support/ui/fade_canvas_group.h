// FadeCanvasGroup: fades a canvas group from startAlpha to endAlpha each time
// it is shown, after a delay of game time.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/data/fields.h"
#include "engine/ui/canvas_group.h"

class FadeCanvasGroup : public engine::Behaviour {
  ENGINE_COMPONENT(FadeCanvasGroup)
  ENGINE_FIELDS(FadeCanvasGroup, FIELD(canvasGroup), FIELD(delay), FIELD(duration), FIELD(startAlpha), FIELD(endAlpha))

 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  float delay = 0.0f;
  float duration = 0.5f;
  float startAlpha = 0.0f;
  float endAlpha = 1.0f;

  void OnEnable() override;
  // Stops the fade and leaves the group at endAlpha.
  void OnDisable() override;

 private:
  engine::Routine FadeCR();
  engine::Coroutine fade;
};
