/*
 * Evaluates a particle value in whichever form its mode selects. The caller supplies the time and
 * the lerp factor, so nothing here draws random numbers: the same pair gives the same result,
 * which lets a particle keep its pick by passing the same lerp again. The max fields serve the
 * single-value modes too, and evaluation reads the min fields where there are two ends.
 */
#include "engine/anim/particle_curves.h"

#include <cmath>

namespace engine {
namespace {

// Tests the keys after scaling, so a negative multiplier on negative keys passes as non-negative.
// A curve without keys passes if the multiplier is finite.
bool CurveValid(const AnimationCurve& c, float multiplier, bool nonNegative) {
  if (!std::isfinite(multiplier)) return false;
  for (const Keyframe& k : c.keys()) {
    float v = k.value * multiplier;
    if (!std::isfinite(v) || (nonNegative && v < 0.0f)) return false;
  }
  return true;
}

}  // namespace

float MinMaxCurve::Evaluate(float time, float lerp) const {
  switch (mode) {
    case ParticleSystemCurveMode::Constant:
      return constantMax;
    case ParticleSystemCurveMode::TwoConstants:
      return constantMin + (constantMax - constantMin) * lerp;
    case ParticleSystemCurveMode::Curve:
      return curveMax.Evaluate(time) * curveMultiplier;
    case ParticleSystemCurveMode::TwoCurves: {
      float a = curveMin.Evaluate(time), b = curveMax.Evaluate(time);
      return (a + (b - a) * lerp) * curveMultiplier;
    }
  }
  return constantMax;
}

float MinMaxCurve::multiplier() const {
  return mode == ParticleSystemCurveMode::Curve || mode == ParticleSystemCurveMode::TwoCurves ? curveMultiplier
                                                                                             : constantMax;
}

void MinMaxCurve::set_multiplier(float m) {
  switch (mode) {
    case ParticleSystemCurveMode::Constant:
      constantMin = constantMax = m;
      break;
    case ParticleSystemCurveMode::TwoConstants:
      // Scales the minimum by the same ratio: 2 and 4 set to 6 become 3 and 6. With a maximum of 0
      // there is no ratio, so both take the new value.
      if (constantMax != 0.0f) {
        constantMin *= m / constantMax;
        constantMax = m;
      } else {
        constantMin = constantMax = m;
      }
      break;
    case ParticleSystemCurveMode::Curve:
    case ParticleSystemCurveMode::TwoCurves:
      curveMultiplier = m;
      break;
  }
}

bool MinMaxCurve::IsValid(bool nonNegative) const {
  auto ok = [&](float v) { return std::isfinite(v) && (!nonNegative || v >= 0.0f); };
  switch (mode) {
    case ParticleSystemCurveMode::Constant:
      return ok(constantMax);
    case ParticleSystemCurveMode::TwoConstants:
      return ok(constantMin) && ok(constantMax);
    case ParticleSystemCurveMode::Curve:
      return CurveValid(curveMax, curveMultiplier, nonNegative);
    case ParticleSystemCurveMode::TwoCurves:
      return CurveValid(curveMin, curveMultiplier, nonNegative) && CurveValid(curveMax, curveMultiplier, nonNegative);
  }
  return false;
}

Color MinMaxGradient::Evaluate(float time, float lerp) const {
  switch (mode) {
    case ParticleSystemGradientMode::Color:
      return colorMax;
    case ParticleSystemGradientMode::TwoColors:
      return Color::LerpUnclamped(colorMin, colorMax, lerp);
    case ParticleSystemGradientMode::Gradient:
      return gradientMax.Evaluate(time);
    case ParticleSystemGradientMode::TwoGradients:
      return Color::LerpUnclamped(gradientMin.Evaluate(time), gradientMax.Evaluate(time), lerp);
    case ParticleSystemGradientMode::RandomColor:
      // Here lerp, not time, is the place on the gradient, so the colour stays put over a
      // particle's life as long as lerp does.
      return gradientMax.Evaluate(lerp);
  }
  return colorMax;
}

}  // namespace engine
