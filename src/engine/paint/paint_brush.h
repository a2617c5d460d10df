// PaintBrush: what one paint stamp lays down (colour, radius, edge, opacity,
// blend mode with its channel weights), and the stamp's blend of one texel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/math/color.h"
#include "engine/core/math/vector.h"
#include "engine/data/fields.h"

namespace engine {

// AlphaBlend lays the colour over the paint and raises its alpha;
// Subtractive takes the channel weights away (erasing alpha with (1, 1, 1, 1)).
enum class PaintBlendMode { AlphaBlend = 0, Subtractive = 1 };
ENGINE_ENUM(PaintBlendMode, AlphaBlend, Subtractive)

struct PaintBrush {
  ENGINE_FIELDS(PaintBrush, FIELD(color), FIELD(radius), FIELD(hardness), FIELD(opacity), FIELD(blendMode),
                FIELD(channelWeights))
 public:
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // World units for spheres; a fraction of the texture's width for discs
  // painted at texture coordinates.
  float radius = 0.1f;
  // The share of the radius painted at full strength; the rest fades out.
  float hardness = 0.5f;
  float opacity = 1.0f;
  PaintBlendMode blendMode = PaintBlendMode::AlphaBlend;
  Vector4 channelWeights{1.0f, 1.0f, 1.0f, 1.0f};

  // Strength at distance d from the centre (0 at and past the radius).
  float Falloff(float d) const {
    if (!(radius > 0.0f) || !(d < radius)) return 0.0f;
    const float q = d / radius;
    const float h = std::clamp(hardness, 0.0f, 1.0f);
    if (q <= h || h >= 1.0f) return 1.0f;
    const float t = (q - h) / (1.0f - h);
    return 1.0f - t * t * (3.0f - 2.0f * t);
  }

  // Blends the stamp into one texel with strength k (falloff x opacity x
  // pressure).
  Color32 Blend(Color32 texel, float k) const {
    k = std::clamp(k, 0.0f, 1.0f);
    if (blendMode == PaintBlendMode::Subtractive) {
      const float d = k * 255.0f;
      return Color32(Sub(texel.r, d * channelWeights.x), Sub(texel.g, d * channelWeights.y),
                     Sub(texel.b, d * channelWeights.z), Sub(texel.a, d * channelWeights.w));
    }
    const float a = k * std::clamp(color.a, 0.0f, 1.0f);
    auto mix = [a](std::uint8_t c, float target, float weight) {
      const float t = std::clamp(target, 0.0f, 1.0f) * 255.0f;
      return Byte(c + (t - c) * a * weight);
    };
    const float alpha = texel.a + (255.0f - texel.a) * a * channelWeights.w;
    return Color32(mix(texel.r, color.r, channelWeights.x), mix(texel.g, color.g, channelWeights.y),
                   mix(texel.b, color.b, channelWeights.z), Byte(std::ceil(alpha - 1e-3f)));
  }

  // Height painting (normal maps): raises toward 1 or lowers toward 0.
  float BlendHeight(float h, float k) const {
    k = std::clamp(k, 0.0f, 1.0f);
    if (blendMode == PaintBlendMode::Subtractive) return std::max(0.0f, h - k * channelWeights.w);
    return h + (1.0f - h) * k * std::clamp(color.a, 0.0f, 1.0f);
  }

 private:
  static std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }
  static std::uint8_t Sub(std::uint8_t c, float d) { return Byte(c - d); }
};

}  // namespace engine
