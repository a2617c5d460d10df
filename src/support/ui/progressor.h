// Progressor: a progress value animated over time into its targets (fill
// images, counter texts); the loading overlay's bar is one.
#pragma once

#include <vector>

#include "engine/anim/ease.h"
#include "engine/anim/tween.h"
#include "engine/core/behaviour.h"
#include "engine/data/fields.h"
#include "support/ui/progressor_target.h"

class Progressor : public engine::Behaviour {
  ENGINE_COMPONENT(Progressor)
  ENGINE_FIELDS(Progressor, FIELD(progressorTargets), FIELD(Time), FIELD(Ease), FIELD(Animated), FIELD(Delay),
                FIELD(ReanimateOnEnable), FIELD(ReanimateT))

 public:
  std::vector<engine::Ref<ProgressorTarget>> progressorTargets;
  // Seconds an animated change takes.
  float Time = 0.0f;
  // Kept for the editor; changes use the tween engine's default easing.
  engine::Ease Ease = engine::Ease::Unset;
  bool Animated = true;
  float Delay = 0.0f;
  // Each time it is shown, replays the last ReanimateT of its progress.
  bool ReanimateOnEnable = false;
  float ReanimateT = 0.25f;

  void OnEnable() override;

  // Moves to `value`, over Time seconds when both Animated and `animated`.
  void SetValue(float value, bool animated);
  // Shows `value` at once on every target.
  void SetCurrentValue(float value);
  float GetCurrentValue() const { return currentVal; }
  float TargetValue() const { return targetVal; }

 private:
  engine::Sequence sequence;
  bool hasSequence = false;
  float targetVal = 0.0f;
  float currentVal = 0.0f;
};
