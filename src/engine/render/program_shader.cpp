/*
 * Registers function-based shaders and gives their programs the shared parts: property
 * descriptions, material reads with a fallback, and lighting. TextureInput and the getters read
 * the material when constructed or called, and Lighting sums the environment's ambient and lights
 * for one point.
 */
#include "engine/render/program_shader.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ProgramShader::RegisterOnce(std::string name, int queue, RenderState state,
                                 std::vector<ShaderProperty> properties, BindFn bind, bool keepQueue) {
  // The first registration of a name wins; the arguments of later ones are dropped.
  if (Shader::TryFind(name)) return;
  Shader::Register(std::make_unique<ProgramShader>(std::move(name), queue, state, std::move(properties),
                                                   std::move(bind), keepQueue));
}

namespace shader_util {

ShaderProperty ColorProp(const char* name, Vector4 value) { return ShaderProperty{name, ShaderPropertyType::Color, value, {}}; }
ShaderProperty FloatProp(const char* name, float value) {
  return ShaderProperty{name, ShaderPropertyType::Float, Vector4(value, 0.0f, 0.0f, 0.0f), {}};
}
ShaderProperty VectorProp(const char* name, Vector4 value) {
  return ShaderProperty{name, ShaderPropertyType::Vector, value, {}};
}
ShaderProperty TextureProp(const char* name, const char* defaultTexture) {
  return ShaderProperty{name, ShaderPropertyType::Texture, Vector4(0.0f), defaultTexture};
}

TextureInput::TextureInput(const Material& m, const char* name, engine::Texture* override) {
  engine::Texture* t = override;
  if (!t && !(m.TryGetTexture(name, t) && t)) t = nullptr;
  if (t) {
    sampler = t->sampler();
    present = true;
  }
  // Read even for an override, which is thus placed by the scale and offset stored under `name`.
  Vector4 st = m.GetTextureScaleOffset(name);
  scale = Vector2(st.x, st.y);
  offset = Vector2(st.z, st.w);
}

Vector4 GetVector(const Material& m, const char* name, Vector4 fallback) {
  Vector4 v = fallback;
  m.TryGetVector(name, v);
  return v;
}

float GetFloat(const Material& m, const char* name, float fallback) {
  float v = fallback;
  m.TryGetFloat(name, v);
  return v;
}

Vector3 Lighting(const ShaderEnvironment& env, Vector3 n, const Vector3& p, bool frontFacing) {
  float len2 = glm::dot(n, n);
  if (len2 > 0.0f) n *= 1.0f / std::sqrt(len2);
  // Flipped so that a back face is lit from the side being seen.
  if (!frontFacing) n = -n;
  Vector3 light = env.ambient;
  for (const ShaderLight& l : env.lights) {
    if (l.type == ShaderLightType::Directional) {
      light += l.color * std::max(0.0f, -glm::dot(n, l.direction));
      continue;
    }
    Vector3 toLight = l.position - p;
    float d2 = glm::dot(toLight, toLight);
    float r2 = l.range * l.range;
    // Written as a negation so that NaN distances are skipped too; at zero distance there is no
    // direction to normalise.
    if (!(d2 < r2) || d2 <= 0.0f) continue;
    Vector3 dir = toLight * (1.0f / std::sqrt(d2));
    float q = d2 / r2;
    // Falls from 1 near the light to 0 at the range: at half the range q = 0.25, giving 0.75 /
    // 7.25 = 0.10.
    light += l.color * ((1.0f - q) / (1.0f + 25.0f * q) * std::max(0.0f, glm::dot(n, dir)));
  }
  return light;
}

}  // namespace shader_util
}  // namespace engine
