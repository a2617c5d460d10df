/*
 * Keeps the goal, targetVal, apart from the value last shown, currentVal. SetValue stores the
 * goal, then either shows it directly or lets a tween feed SetCurrentValue until it is reached.
 */
#include "support/ui/progressor.h"

#include <algorithm>

#include "engine/anim/tweens.h"

void Progressor::OnEnable() {
  if (!ReanimateOnEnable) return;
  // Saved first, because the next SetValue overwrites targetVal. With 0.6 and a ReanimateT of
  // 0.25, the value drops to 0.35 and then animates back to 0.6.
  const float t = targetVal;
  Animated = false;
  SetValue(std::max(t - ReanimateT, 0.0f), false);
  Animated = true;
  SetValue(t, true);
}

void Progressor::SetValue(float value, bool animated) {
  targetVal = value;
  if (!Animated || !animated) {
    SetCurrentValue(value);
    return;
  }
  if (hasSequence && sequence.IsActive()) sequence.Kill();
  sequence = engine::Tweens::Sequence();
  hasSequence = true;
  sequence.Append(engine::Tweens::To([this] { return GetCurrentValue(); }, [this](float v) { SetCurrentValue(v); },
                                     targetVal, Time)
                      .SetTarget(this));
  sequence.SetDelay(Delay).SetUpdate(true).SetTarget(this);
}

void Progressor::SetCurrentValue(float value) {
  currentVal = value;
  for (engine::Ref<ProgressorTarget>& target : progressorTargets)
    if (target) target->SetValue(value);
}
