// A colour ramp over [0, 1]: colour keys and alpha keys evaluated apart,
// blended between keys or held in fixed steps.
#pragma once

#include <vector>

#include "engine/core/math/color.h"

namespace engine {

struct GradientColorKey {
  Color color;
  float time = 0.0f;

  constexpr GradientColorKey() = default;
  constexpr GradientColorKey(const Color& color_, float time_) : color(color_), time(time_) {}
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;

  constexpr GradientAlphaKey() = default;
  constexpr GradientAlphaKey(float alpha_, float time_) : alpha(alpha_), time(time_) {}
};

// Blend: linear between neighbouring keys. Fixed: each key's value holds from
// the previous key's time up to and including its own.
enum class GradientMode { Blend = 0, Fixed = 1 };

class Gradient {
 public:
  // White and opaque from 0 to 1.
  Gradient();

  // Keys are sorted by time, with times clamped to [0, 1].
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  void set_colorKeys(std::vector<GradientColorKey> keys);
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  void set_alphaKeys(std::vector<GradientAlphaKey> keys);

  // t is clamped to [0, 1]. Without colour keys the colour is white; without
  // alpha keys the alpha is 1.
  Color Evaluate(float time) const;

  GradientMode mode = GradientMode::Blend;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
