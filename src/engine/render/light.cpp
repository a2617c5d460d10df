/*
 * Keeps one ambient colour and intensity for the whole process in a function-local static built on
 * first use; the two are stored separately and not multiplied here.
 */
#include "engine/render/light.h"

namespace engine {
namespace {

struct Ambient {
  Color color{0.2f, 0.2f, 0.2f, 1.0f};
  float intensity = 1.0f;
};

Ambient& TheAmbient() {
  static Ambient a;
  return a;
}

}  // namespace

Color RenderSettings::ambientLight() { return TheAmbient().color; }
void RenderSettings::set_ambientLight(const Color& color) { TheAmbient().color = color; }
float RenderSettings::ambientIntensity() { return TheAmbient().intensity; }
void RenderSettings::set_ambientIntensity(float intensity) { TheAmbient().intensity = intensity; }

}  // namespace engine
