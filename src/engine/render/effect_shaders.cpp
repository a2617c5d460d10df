/*
 * Shades particles, trails and lines as texture times tint times vertex colour, and supplies their
 * shared default material. RegisterEffectShaders puts two shaders in the registry that differ in
 * blend mode and in the flag their bind function hands to TintedPass. DefaultEffectMaterial
 * registers them first, since it looks its shader up by name.
 */
#include "engine/render/effect_shaders.h"

#include "engine/core/world.h"
#include "engine/render/program_shader.h"

namespace engine {
namespace {

// Texture x tint x vertex colour.
class TintedPass final : public ShaderPass {
 public:
  TintedPass(const Material& m, const ShaderEnvironment& env, bool additive)
      : tex_(m, "_MainTex", env.mainTexture), tint_(shader_util::GetVector(m, "_Color", Vector4(1.0f))),
        additive_(additive) {
    // A one-texel texture (the plain white default) needs no sampling.
    if (!tex_.present || (tex_.sampler.width == 1 && tex_.sampler.height == 1)) {
      // The single texel is folded into the tint here, so Shade can skip sampling; a missing
      // texture counts as white.
      tint_ *= tex_.present ? tex_.sampler.Fetch(0, 0) : Vector4(1.0f);
      flat_ = true;
    }
  }
  bool Shade(const Fragment& f, Vector4& out) const override {
    out = (flat_ ? tint_ : tex_.Sample(f.uv0) * tint_) * f.color;
    // Added light fades with alpha.
    if (additive_) out = Vector4(Vector3(out) * out.w, out.w);
    // A fragment without alpha is dropped. With tint alpha 0.5 and vertex alpha 0.5, out.w is
    // 0.25, and the additive variant scales its colour by that 0.25.
    return out.w > 0.0f;
  }

 private:
  shader_util::TextureInput tex_;
  Vector4 tint_;
  bool additive_;
  bool flat_ = false;
};

}  // namespace

void RegisterEffectShaders() {
  using namespace shader_util;
  RenderState blended;
  blended.blend = BlendMode::AlphaBlend;
  blended.zWrite = false;
  blended.cull = CullMode::Off;
  RenderState additive = blended;
  additive.blend = BlendMode::Additive;
  std::vector<ShaderProperty> props{ColorProp("_Color", Vector4(1.0f)), TextureProp("_MainTex", "white")};
  auto bind = [](bool add) {
    return [add](const Material& m, const ShaderEnvironment& env) -> std::unique_ptr<ShaderPass> {
      return std::make_unique<TintedPass>(m, env, add);
    };
  };
  ProgramShader::RegisterOnce("Particles/Standard Unlit", RenderQueue::Transparent, blended, props, bind(false));
  ProgramShader::RegisterOnce("Particles/Additive", RenderQueue::Transparent, additive, props, bind(true));
}

}  // namespace engine

namespace engine {

Material* DefaultEffectMaterial() {
  static Ref<Material> shared;
  if (!shared) {
    RegisterEffectShaders();
    Shader* shader = Shader::Find("Particles/Standard Unlit");
    // Returns before shared is set, so a later call tries again.
    if (!shader) return nullptr;
    Material* m = World::Get().CreateAsset<Material>(shader);
    m->set_name("Default-Particle");
    shared = m;
  }
  return shared.get();
}

}  // namespace engine
