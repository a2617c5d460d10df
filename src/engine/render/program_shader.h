// ProgramShader: a shader whose program is a function that binds a material
// and a lighting to a ShaderPass; the effect and game shaders are written
// this way. Also the small helpers those programs share.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/material.h"
#include "engine/data/shader.h"
#include "engine/data/texture.h"

namespace engine {

class ProgramShader final : public Shader {
 public:
  using BindFn = std::function<std::unique_ptr<ShaderPass>(const Material&, const ShaderEnvironment&)>;

  // With `keepQueue` the shader's queue holds whatever its state is (a
  // blended state would otherwise move it to the transparent queue).
  ProgramShader(std::string name, int queue, RenderState state, std::vector<ShaderProperty> properties, BindFn bind,
                bool keepQueue = false)
      : Shader(std::move(name), queue, state, std::move(properties)), bind_(std::move(bind)), keepQueue_(keepQueue) {}

  int RenderQueueFor(const Material& material) const override {
    return keepQueue_ ? renderQueue() : Shader::RenderQueueFor(material);
  }

  std::unique_ptr<ShaderPass> Bind(const Material& material, const ShaderEnvironment& environment) const override {
    return bind_(material, environment);
  }

  // Registers a program unless one of that name is there already.
  static void RegisterOnce(std::string name, int queue, RenderState state, std::vector<ShaderProperty> properties,
                           BindFn bind, bool keepQueue = false);

 private:
  BindFn bind_;
  bool keepQueue_;
};

namespace shader_util {

ShaderProperty ColorProp(const char* name, Vector4 value);
ShaderProperty FloatProp(const char* name, float value);
ShaderProperty VectorProp(const char* name, Vector4 value);
ShaderProperty TextureProp(const char* name, const char* defaultTexture);

// A material's texture with its scale and offset, sampled at a uv; white
// where the material has none.
struct TextureInput {
  TextureSampler sampler;
  Vector2 scale{1.0f};
  Vector2 offset{0.0f};
  bool present = false;

  TextureInput() = default;
  TextureInput(const Material& m, const char* name, engine::Texture* override = nullptr);
  Vector4 Sample(const Vector2& uv) const {
    return sampler.Sample(uv.x * scale.x + offset.x, uv.y * scale.y + offset.y);
  }
};

Vector4 GetVector(const Material& m, const char* name, Vector4 fallback);
float GetFloat(const Material& m, const char* name, float fallback);

// Lambert lighting with ambient at a point (n need not be unit length).
Vector3 Lighting(const ShaderEnvironment& env, Vector3 n, const Vector3& position, bool frontFacing);

}  // namespace shader_util

}  // namespace engine
