/*
 * Wraps the standard shader's pass so that the red channel of the vertex colour becomes a tint
 * before the usual shading runs. Registration builds the wrapper on the "Standard" shader; binding
 * a material binds the standard pass and pairs it with that material's tint, and shading only
 * swaps the colour and hands on.
 */
#include "sculpt/sculptable_shader.h"

#include <memory>

#include "engine/data/material.h"
#include "engine/data/shader.h"

namespace {

using engine::Vector4;

class SculptablePass final : public engine::ShaderPass {
 public:
  SculptablePass(std::unique_ptr<engine::ShaderPass> inner, const Vector4& tint)
      : inner_(std::move(inner)), tint_(tint) {}
  bool Shade(const engine::Fragment& fragment, Vector4& out) const override {
    engine::Fragment f = fragment;
    const float toSculpt = fragment.color.r;
    // Blends from white (red 0) to the tint (red 1); with the default tint, red 0.5 gives (0.9,
    // 0.9, 0.925).
    f.color = Vector4(1.0f) + (tint_ - Vector4(1.0f)) * toSculpt;
    // Neither the vertex colour's alpha nor the tint's reaches the inner pass.
    f.color.w = 1.0f;
    return inner_->Shade(f, out);
  }

 private:
  std::unique_ptr<engine::ShaderPass> inner_;
  Vector4 tint_;
};

class SculptableShader final : public engine::Shader {
 public:
  SculptableShader(const engine::Shader& standard)
      : Shader("Game/Sculptable", standard.renderQueue(), engine::RenderState{}, Properties(standard)),
        standard_(standard) {}
  std::unique_ptr<engine::ShaderPass> Bind(const engine::Material& material,
                                           const engine::ShaderEnvironment& environment) const override {
    const Vector4 tint = material.HasProperty("_ToSculptColor") ? material.GetVector("_ToSculptColor") : kTint;
    return std::make_unique<SculptablePass>(standard_.Bind(material, environment), tint);
  }

 private:
  static constexpr Vector4 kTint{0.8f, 0.8f, 0.85f, 1.0f};
  static std::vector<engine::ShaderProperty> Properties(const engine::Shader& standard) {
    std::vector<engine::ShaderProperty> props = standard.properties();
    props.push_back(engine::ShaderProperty{"_ToSculptColor", engine::ShaderPropertyType::Color, kTint, {}});
    return props;
  }
  // Held by reference and used in each Bind, so the standard shader must outlive this one.
  const engine::Shader& standard_;
};

}  // namespace

void RegisterSculptableShader() {
  if (engine::Shader::TryFind("Game/Sculptable")) return;
  const engine::Shader* standard = engine::Shader::Find("Standard");
  // Nothing is registered in this case, so a later call can still succeed.
  if (!standard) return;
  engine::Shader::Register(std::make_unique<SculptableShader>(*standard));
}
