// MinMaxCurve and MinMaxGradient: the values a particle system reads per
// particle, as a constant, a random pick between two constants, a curve over
// the particle's life (or the system's loop) or a random blend of two curves;
// colours the same way with gradients.
#pragma once

#include "engine/core/math/animation_curve.h"
#include "engine/core/math/color.h"
#include "engine/core/math/gradient.h"
#include "engine/data/fields.h"

namespace engine {

enum class ParticleSystemCurveMode { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };
ENGINE_ENUM(ParticleSystemCurveMode, Constant, Curve, TwoCurves, TwoConstants)

struct MinMaxCurve {
  ENGINE_FIELDS(MinMaxCurve, FIELD(mode), FIELD(constantMin), FIELD(constantMax), FIELD(curveMultiplier),
                FIELD(curveMin), FIELD(curveMax))

 public:
  MinMaxCurve() = default;
  MinMaxCurve(float constant) : constantMin(constant), constantMax(constant) {}  // NOLINT: a plain number reads as a constant
  MinMaxCurve(float min, float max) : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
  MinMaxCurve(float multiplier, AnimationCurve curve)
      : mode(ParticleSystemCurveMode::Curve), curveMultiplier(multiplier), curveMax(std::move(curve)) {}
  MinMaxCurve(float multiplier, AnimationCurve min, AnimationCurve max)
      : mode(ParticleSystemCurveMode::TwoCurves), curveMultiplier(multiplier), curveMin(std::move(min)),
        curveMax(std::move(max)) {}

  // The constant of Constant mode.
  float constant() const { return constantMax; }
  void set_constant(float v) { constantMin = constantMax = v; }
  const AnimationCurve& curve() const { return curveMax; }
  // The scale of the values: the (larger) constant, or the curve multiplier.
  // Setting it on two constants scales both.
  float multiplier() const;
  void set_multiplier(float m);

  // At `time` (0..1 along the life or loop), `lerp` (0..1) picking between the
  // two constants or curves.
  float Evaluate(float time, float lerp = 1.0f) const;
  // Every value Evaluate can give is finite; `nonNegative` also asks >= 0.
  bool IsValid(bool nonNegative) const;

  ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
  float constantMin = 0.0f;
  float constantMax = 0.0f;
  float curveMultiplier = 1.0f;
  AnimationCurve curveMin;
  AnimationCurve curveMax;
};

enum class ParticleSystemGradientMode { Color = 0, Gradient = 1, TwoColors = 2, TwoGradients = 3, RandomColor = 4 };
ENGINE_ENUM(ParticleSystemGradientMode, Color, Gradient, TwoColors, TwoGradients, RandomColor)

struct MinMaxGradient {
  ENGINE_FIELDS(MinMaxGradient, FIELD(mode), FIELD(colorMin), FIELD(colorMax), FIELD(gradientMin), FIELD(gradientMax))

 public:
  MinMaxGradient() = default;
  MinMaxGradient(const engine::Color& c) : colorMin(c), colorMax(c) {}  // NOLINT: a colour reads as a constant
  MinMaxGradient(const engine::Color& min, const engine::Color& max)
      : mode(ParticleSystemGradientMode::TwoColors), colorMin(min), colorMax(max) {}
  MinMaxGradient(engine::Gradient g) : mode(ParticleSystemGradientMode::Gradient), gradientMax(std::move(g)) {}  // NOLINT

  engine::Color color() const { return colorMax; }
  void set_color(const engine::Color& c) { colorMin = colorMax = c; }
  const engine::Gradient& gradient() const { return gradientMax; }

  // RandomColor picks a point of gradientMax by `lerp`.
  engine::Color Evaluate(float time, float lerp = 1.0f) const;

  ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
  engine::Color colorMin = engine::Color::white();
  engine::Color colorMax = engine::Color::white();
  engine::Gradient gradientMin;
  engine::Gradient gradientMax;
};

}  // namespace engine
