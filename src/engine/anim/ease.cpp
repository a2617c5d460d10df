/*
 * Maps a tween's linear time fraction to an eased one, by formula for a named ease or by sampling
 * a curve. The named version settles both ends first, so its formulas run only for t strictly
 * between 0 and 1. The in-out cases squeeze the in shape into the first half and its mirror image
 * into the second, meeting at 0.5.
 */
#include "engine/anim/ease.h"

#include <cmath>

namespace engine::Eases {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kBackInOut = kBackOvershoot * 1.525f;
constexpr float kElastic = 2.0f * kPi / 3.0f;       // one swing per 0.3 of the time
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;  // the same, halved in each half

float OutBounce(float t) {
  // Four falls of shrinking height: one long fall to the floor, then three
  // bounces, each a parabola touching 1.
  constexpr float k = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return k * t * t;
  if (t < 2.0f / d) {
    // Measures t from the middle of this bounce, where the value dips to 0.75. At its edges, 0.5 /
    // d away, k * t * t is 0.25 because k is d squared, so neighbouring arcs meet at 1.
    t -= 1.5f / d;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return k * t * t + 0.984375f;
}

// For power 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875, the same distance from the other
// end.
float InOutPow(float t, float power) {
  return t < 0.5f ? 0.5f * std::pow(2.0f * t, power) : 1.0f - 0.5f * std::pow(2.0f - 2.0f * t, power);
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // Without these fixed ends InExpo would start at 2^-10, about 0.001, instead of 0.
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  if (t >= 1.0f) return 1.0f;
  // Time left to the end: an out ease is 1 minus its in ease taken at u.
  const float u = 1.0f - t;
  switch (ease) {
    case Ease::Unset:
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(t * kPi);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - u * u;
    case Ease::InOutQuad: return InOutPow(t, 2.0f);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - u * u * u;
    case Ease::InOutCubic: return InOutPow(t, 3.0f);
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - u * u * u * u;
    case Ease::InOutQuart: return InOutPow(t, 4.0f);
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1.0f - u * u * u * u * u;
    case Ease::InOutQuint: return InOutPow(t, 5.0f);
    case Ease::InExpo: return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - u * u);
    case Ease::InOutCirc:
      return t < 0.5f ? 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t))
                      : 0.5f * (1.0f + std::sqrt(1.0f - (2.0f * u) * (2.0f * u)));
    // Negative until t reaches about 0.63 (1.70158 / 2.70158), which is the pull back.
    case Ease::InBack: return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
    case Ease::OutBack: return 1.0f - u * u * ((kBackOvershoot + 1.0f) * u - kBackOvershoot);
    case Ease::InOutBack: {
      if (t < 0.5f) {
        const float x = 2.0f * t;
        return 0.5f * x * x * ((kBackInOut + 1.0f) * x - kBackInOut);
      }
      const float x = 2.0f * u;
      return 1.0f - 0.5f * x * x * ((kBackInOut + 1.0f) * x - kBackInOut);
    }
    // The phase is chosen so that at t = 1 the sine's angle is -0.75 * kElastic, a quarter turn
    // back, and the result is exactly 1 in theory.
    case Ease::InElastic: return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
    case Ease::OutElastic: return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
      return t < 0.5f ? -0.5f * std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)
                      : 0.5f * std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut) + 1.0f;
    case Ease::InBounce: return 1.0f - OutBounce(u);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f + 0.5f * OutBounce(2.0f * t - 1.0f);
  }
  // Reached only by a value outside the enum, which then eases linearly.
  return t;
}

float Evaluate(const AnimationCurve& curve, float t) {
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // A last key at 2 makes t = 0.25 read the curve at 0.5. The curve's own end value is returned as
  // it is, even when it isn't 1.
  float span = curve.length() > 0 ? curve.keys().back().time : 0.0f;
  if (!(span > 0.0f)) span = 1.0f;
  return curve.Evaluate(t * span);
}

}  // namespace engine::Eases
