// Ease: the easing functions tweens map their time through. Each takes the
// linear fraction of a tween's time (0 at the start, 1 at the end) to the
// fraction of the way from the start value to the end value; Back and
// Elastic overshoot below 0 or above 1 on the way, all end exactly at 1.
#pragma once

#include "engine/core/math/animation_curve.h"
#include "engine/data/fields.h"

namespace engine {

enum class Ease {
  Unset = 0,  // the tweens' default ease (Tweens::defaultEase(), OutQuad unless changed)
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};
ENGINE_ENUM(Ease, Unset, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic,
            InOutCubic, InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo,
            InCirc, OutCirc, InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic, InBounce,
            OutBounce, InOutBounce)

namespace Eases {

// How far Back eases pull back before they go (the classic 1.70158, about 10%).
inline constexpr float kBackOvershoot = 1.70158f;

// The eased fraction at t; t is clamped to [0, 1]. Unset reads as Linear here
// (tweens resolve Unset to the default ease when it is set).
float Evaluate(Ease ease, float t);
// A curve used as an ease: evaluated at t scaled to the curve's time span
// (0 to its last key's time, or 0 to 1 when the last key sits at 0 or less).
float Evaluate(const AnimationCurve& curve, float t);

}  // namespace Eases

}  // namespace engine
