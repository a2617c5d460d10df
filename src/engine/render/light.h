// Light: a directional, point or spot light that lit shaders add up (Lambert)
// on top of the ambient colour of RenderSettings.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math/color.h"
#include "engine/data/fields.h"

namespace engine {

enum class LightType { Spot, Directional, Point };
ENGINE_ENUM(LightType, Spot, Directional, Point)

class Light : public Behaviour {
  ENGINE_COMPONENT(Light)
  ENGINE_FIELDS(Light, FIELD_AS("type", type_), FIELD_AS("color", color_),
                FIELD_AS("intensity", intensity_), FIELD_AS("range", range_), FIELD_AS("spotAngle", spotAngle_))

 public:
  Light() = default;
  Light(const Light& other) = default;

  LightType type() const { return type_; }
  void set_type(LightType type) { type_ = type; }
  Color color() const { return color_; }
  void set_color(const Color& color) { color_ = color; }
  float intensity() const { return intensity_; }
  void set_intensity(float intensity) { intensity_ = intensity; }
  // Point and spot lights reach this far (world units).
  float range() const { return range_; }
  void set_range(float range) { range_ = range; }
  // The full cone angle of a spot light, in degrees.
  float spotAngle() const { return spotAngle_; }
  void set_spotAngle(float angle) { spotAngle_ = angle; }


 private:
  LightType type_ = LightType::Directional;
  Color color_ = Color::white();
  float intensity_ = 1.0f;
  float range_ = 10.0f;
  float spotAngle_ = 30.0f;
};

// Scene-wide lighting values.
class RenderSettings {
 public:
  // Added to every lit fragment before the lights (default grey 0.2).
  static Color ambientLight();
  static void set_ambientLight(const Color& color);
  static float ambientIntensity();
  static void set_ambientIntensity(float intensity);
};

}  // namespace engine
