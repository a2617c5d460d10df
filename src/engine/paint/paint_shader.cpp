/*
 * Shades painted surfaces on the CPU, one fragment at a time. Bind builds a PaintPass that takes
 * its colours, samplers and lights from the material and environment, and Shade then reads only
 * those members. Shade settles the surface colour first, then the normal, and multiplies the
 * colour by the summed light last.
 */
#include "engine/paint/paint_shader.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/data/material.h"
#include "engine/data/shader.h"
#include "engine/data/texture.h"

namespace engine {
namespace {

class PaintPass final : public ShaderPass {
 public:
  PaintPass(const Material& m, const ShaderEnvironment& env) : ambient_(env.ambient), lights_(env.lights) {
    m.TryGetVector("_Color", color_);
    m.TryGetVector("_ShowMask", showMask_);
    m.TryGetFloat("_BumpScale", bumpScale_);
    Texture* t = nullptr;
    // The environment's main texture wins over the material's own. With neither, main_ stays
    // invalid and Shade uses _Color alone.
    if ((env.mainTexture && (t = env.mainTexture)) || (m.TryGetTexture("_MainTex", t) && t)) main_ = t->sampler();
    const Vector4 st = m.GetTextureScaleOffset("_MainTex");
    mainST_ = st;
    if (m.TryGetTexture("_Paint", t) && t) paint_ = t->sampler();
    if (m.TryGetTexture("_Mask", t) && t) mask_ = t->sampler();
    if (m.TryGetTexture("_BumpMap", t) && t) bump_ = t->sampler();
  }

  bool Shade(const Fragment& f, Vector4& out) const override {
    Vector4 c = color_;
    // Scale and offset apply to the base map only. Paint, mask and normal map are read at the
    // plain uv0, so tiling the base does not move the paint.
    if (main_.valid()) c *= main_.Sample(f.uv0.x * mainST_.x + mainST_.z, f.uv0.y * mainST_.y + mainST_.w);
    const float mask = mask_.valid() ? mask_.Sample(f.uv0.x, f.uv0.y).w : 1.0f;
    Vector3 rgb(c);
    if (paint_.valid()) {
      const Vector4 p = paint_.Sample(f.uv0.x, f.uv0.y);
      // Paint alpha 0.5 under mask 0.5 gives a quarter paint and three quarters base.
      rgb = glm::mix(rgb, Vector3(p), std::clamp(p.w * mask, 0.0f, 1.0f));
    }
    rgb = glm::mix(rgb, rgb * Vector3(showMask_), std::clamp(showMask_.w * mask, 0.0f, 1.0f));

    Vector3 n = f.worldNormal;
    const float len2 = glm::dot(n, n);
    // A zero normal is left at zero, which avoids a division by zero; lights then add nothing and
    // ambient remains.
    if (len2 > 0.0f) n *= 1.0f / std::sqrt(len2);
    if (!f.frontFacing) n = -n;
    if (bump_.valid() && len2 > 0.0f) {
      // Fragments carry no tangents: a frame around the normal stands in.
      const Vector4 b = bump_.Sample(f.uv0.x, f.uv0.y);
      // The helper axis must not be nearly parallel to the normal, or the cross product shrinks
      // towards zero and cannot be normalized.
      const Vector3 helper = std::fabs(n.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
      const Vector3 t = glm::normalize(glm::cross(helper, n));
      const Vector3 bt = glm::cross(n, t);
      // Texels store 0 to 1 and are unpacked to -1 to 1. Only x and y are scaled, so a larger
      // _BumpScale tilts the normal further.
      const Vector3 tn((b.x * 2.0f - 1.0f) * bumpScale_, (b.y * 2.0f - 1.0f) * bumpScale_, b.z * 2.0f - 1.0f);
      const Vector3 bent = t * tn.x + bt * tn.y + n * tn.z;
      if (glm::dot(bent, bent) > 0.0f) n = glm::normalize(bent);
    }
    Vector3 light = ambient_;
    for (const ShaderLight& l : lights_) {
      if (l.type == ShaderLightType::Directional) {
        light += l.color * std::max(0.0f, -glm::dot(n, l.direction));
        continue;
      }
      const Vector3 toLight = l.position - f.worldPosition;
      const float d2 = glm::dot(toLight, toLight);
      // Written as negated tests so that NaN distances are skipped too; the first also protects
      // the division by the distance below.
      if (!(d2 > 0.0f) || !(d2 < l.range * l.range)) continue;
      // Falls with the squared distance: at half the range 0.75 is left, at the full range
      // nothing.
      const float falloff = 1.0f - d2 / (l.range * l.range);
      light += l.color * (falloff * std::max(0.0f, glm::dot(n, toLight / std::sqrt(d2))));
    }
    out = Vector4(rgb * light, c.w);
    return true;
  }

 private:
  Vector4 color_{1.0f};
  Vector4 showMask_{1.0f, 1.0f, 1.0f, 0.0f};
  float bumpScale_ = 1.0f;
  Vector4 mainST_{1.0f, 1.0f, 0.0f, 0.0f};
  TextureSampler main_, paint_, mask_, bump_;
  Vector3 ambient_;
  std::vector<ShaderLight> lights_;
};

class PaintShader final : public Shader {
 public:
  PaintShader()
      : Shader(kPaintShaderName, RenderQueue::Geometry, RenderState{},
               {
                   {"_Color", ShaderPropertyType::Color, Vector4(1.0f), {}},
                   {"_MainTex", ShaderPropertyType::Texture, Vector4(0.0f), "white"},
                   {"_Paint", ShaderPropertyType::Texture, Vector4(0.0f), {}},
                   {"_Mask", ShaderPropertyType::Texture, Vector4(0.0f), {}},
                   {"_ShowMask", ShaderPropertyType::Color, Vector4(1.0f, 1.0f, 1.0f, 0.0f), {}},
                   {"_BumpMap", ShaderPropertyType::Texture, Vector4(0.0f), {}},
                   {"_BumpScale", ShaderPropertyType::Float, Vector4(1.0f, 0.0f, 0.0f, 0.0f), {}},
                   {"_Cutoff", ShaderPropertyType::Float, Vector4(0.5f, 0.0f, 0.0f, 0.0f), {}},
               }) {}

  std::unique_ptr<ShaderPass> Bind(const Material& material, const ShaderEnvironment& env) const override {
    return std::make_unique<PaintPass>(material, env);
  }
};

}  // namespace

void RegisterPaintShader() {
  if (Shader::TryFind(kPaintShaderName)) return;
  Shader::Register(std::make_unique<PaintShader>());
}

}  // namespace engine
