/*
 * Computes the colours of the game's surfaces on the CPU, one fragment at a time.
 * RegisterGameShaders ties each shader name to a render state, its properties and a bind function;
 * binding reads the material once into a pass object, whose Shade then works from those stored
 * values. PaintablePass and MatCapPass both send their base colour through SurfaceLayers before
 * lighting it, so paint and rim outline behave alike in the two. The remaining passes give a flat
 * colour, with or without a mask, or leave the colour alone.
 */
#include "engine/render/game_shaders.h"

#include <algorithm>
#include <cmath>

#include "engine/render/effect_shaders.h"
#include "engine/render/program_shader.h"

namespace engine {
namespace {

using namespace shader_util;

// Scales v to length 1; a zero vector becomes +z instead of dividing by zero.
Vector3 Unit(Vector3 v) {
  float l2 = glm::dot(v, v);
  return l2 > 0.0f ? v * (1.0f / std::sqrt(l2)) : Vector3(0.0f, 0.0f, 1.0f);
}

// What Paintable and MatCap share: the paint layer and the rim outline.
struct SurfaceLayers {
  TextureInput paint;
  Vector4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineReach = 0.0f;
  Vector3 camera{0.0f};

  // The outline factor counts by its size alone, capped at 1: -0.54 gives a reach of 0.54.
  SurfaceLayers(const Material& m, const ShaderEnvironment& env)
      : paint(m, "_Paint"),
        outlineColor(GetVector(m, "_OutlineColor", Vector4(0.0f, 0.0f, 0.0f, 1.0f))),
        outlineReach(std::clamp(std::fabs(GetFloat(m, "_OutlineFactor", 0.0f)), 0.0f, 1.0f)),
        camera(env.cameraPosition) {}

  // Expects n and v at unit length, so that their dot product is the cosine of the angle between
  // them. Paint goes on first and the outline replaces it, so the rim covers painted areas too.
  // Alpha comes through unchanged.
  Vector4 Apply(Vector4 c, const Fragment& f, const Vector3& n, const Vector3& v) const {
    if (paint.present) {
      Vector4 p = paint.Sample(f.uv0);
      c = Vector4(Vector3(c) * (1.0f - p.w) + Vector3(p) * p.w, c.w);
    }
    if (outlineReach > 0.0f) {
      // Where the surface turns away from the eye, within the reach.
      float facing = std::fabs(glm::dot(n, v));
      // With a reach of 0.54, a normal 60 degrees off the eye direction (cosine 0.5) takes the
      // outline colour, while one at 50 degrees (about 0.64) keeps its own.
      if (facing < outlineReach) c = Vector4(Vector3(outlineColor), c.w);
    }
    return c;
  }
};

// Lit surface: the layered colour times the light from Lighting, plus a highlight per light when
// there is gloss.
class PaintablePass final : public ShaderPass {
 public:
  PaintablePass(const Material& m, const ShaderEnvironment& env)
      : env_(env), base_(m, "_MainTex", env.mainTexture), tint_(GetVector(m, "_Color", Vector4(1.0f))),
        gloss_(std::clamp(GetFloat(m, "_Glossiness", 0.0f), 0.0f, 1.0f)), layers_(m, env) {}

  bool Shade(const Fragment& f, Vector4& out) const override {
    Vector4 c = base_.Sample(f.uv0) * tint_ * f.color;
    Vector3 n = Unit(f.worldNormal);
    // Back faces are lit as if their normal pointed to the side being seen.
    if (!f.frontFacing) n = -n;
    const Vector3 v = Unit(env_.cameraPosition - f.worldPosition);
    c = layers_.Apply(c, f, n, v);
    // The layers are already in c, so the paint and the outline colour are lit like the base.
    Vector3 lit = Vector3(c) * Lighting(env_, n, f.worldPosition, true);
    if (gloss_ > 0.0f) {
      // Blinn-Phong: sharper and brighter as the gloss rises.
      float power = 4.0f + 124.0f * gloss_ * gloss_;
      for (const ShaderLight& l : env_.lights) {
        Vector3 toLight = l.type == ShaderLightType::Directional ? -l.direction : Unit(l.position - f.worldPosition);
        Vector3 h = Unit(toLight + v);
        float s = std::pow(std::max(0.0f, glm::dot(n, h)), power) * gloss_;
        // Added after the surface colour was multiplied in, so the highlight has the light's
        // colour even on a dark surface.
        lit += l.color * s;
      }
    }
    out = Vector4(lit, c.w);
    return true;
  }

 private:
  // Held by value: Graphics binds with a temporary environment that is gone by the time Shade
  // runs, so a reference would dangle.
  ShaderEnvironment env_;
  TextureInput base_;
  Vector4 tint_;
  float gloss_;
  SurfaceLayers layers_;
};

// Takes its shading from a picture looked up by the normal's direction as seen from the eye; the
// scene's lights play no part.
class MatCapPass final : public ShaderPass {
 public:
  MatCapPass(const Material& m, const ShaderEnvironment& env)
      : camera_(env.cameraPosition), base_(m, "_MainTex", env.mainTexture), tint_(GetVector(m, "_Color", Vector4(1.0f))),
        cap_(m, "_MatCap"), cap2_(m, "_MatCap2"),
        factor2_(std::clamp(GetFloat(m, "_MatCap2Factor", 0.0f), 0.0f, 1.0f)), layers_(m, env) {}

  bool Shade(const Fragment& f, Vector4& out) const override {
    Vector4 c = base_.Sample(f.uv0) * tint_ * f.color;
    Vector3 n = Unit(f.worldNormal);
    if (!f.frontFacing) n = -n;
    const Vector3 v = Unit(camera_ - f.worldPosition);
    c = layers_.Apply(c, f, n, v);
    // The normal seen from the eye: a frame around the view direction.
    Vector3 up(0.0f, 1.0f, 0.0f);
    Vector3 right = glm::cross(up, -v);
    // Looking straight up or down makes the cross product vanish, so the x axis stands in as
    // right.
    if (glm::dot(right, right) < 1e-8f) right = Vector3(1.0f, 0.0f, 0.0f);
    right = Unit(right);
    up = glm::cross(-v, right);
    // Maps -1..1 to 0..1: a normal pointing at the eye reads the picture's centre (0.5, 0.5), and
    // one pointing fully right reads u = 1.
    Vector2 uv(glm::dot(n, right) * 0.5f + 0.5f, glm::dot(n, up) * 0.5f + 0.5f);
    // Without a picture the factor is white and the layered colour shows unshaded.
    Vector3 capColor = cap_.present ? Vector3(cap_.sampler.Sample(uv.x, uv.y)) : Vector3(1.0f);
    if (cap2_.present && factor2_ > 0.0f) {
      Vector3 second(cap2_.sampler.Sample(uv.x, uv.y));
      // A factor of 0.25 mixes three quarters of the first picture with one quarter of the second.
      capColor = capColor * (1.0f - factor2_) + second * factor2_;
    }
    out = Vector4(Vector3(c) * capColor, c.w);
    return true;
  }

 private:
  Vector3 camera_;
  TextureInput base_;
  Vector4 tint_;
  TextureInput cap_, cap2_;
  float factor2_;
  SurfaceLayers layers_;
};

class MaskCutoutPass final : public ShaderPass {
 public:
  MaskCutoutPass(const Material& m, const ShaderEnvironment&)
      : mask_(m, "_MainTex"), color_(GetVector(m, "_Color", Vector4(1.0f))), cutoff_(GetFloat(m, "_Cutoff", 0.5f)) {}
  bool Shade(const Fragment& f, Vector4& out) const override {
    Vector4 t = mask_.Sample(f.uv0);
    // Red 0.8 with alpha 0.5 gives 0.4 and is dropped at a cutoff of 0.5; with alpha 0.7 it gives
    // 0.56 and is kept. Kept fragments take the whole colour, so the mask's value does not soften
    // the edge.
    if (t.x * t.w < cutoff_) return false;
    out = color_;
    return true;
  }

 private:
  TextureInput mask_;
  Vector4 color_;
  float cutoff_;
};

class DepthOnlyPass final : public ShaderPass {
 public:
  bool Shade(const Fragment&, Vector4& out) const override {
    out = Vector4(1.0f);  // multiplied into the target: the colour stays
    return true;
  }
};

// Flat colour times the vertex colour.
class FlatPass final : public ShaderPass {
 public:
  explicit FlatPass(Vector4 c) : c_(c) {}
  bool Shade(const Fragment& f, Vector4& out) const override {
    out = c_ * f.color;
    return true;
  }

 private:
  Vector4 c_;
};

// Makes the bind function for a pass that can be built from a material and an environment; passes
// with other constructors need their own lambda below.
template <class Pass>
ProgramShader::BindFn BindPass() {
  return [](const Material& m, const ShaderEnvironment& env) -> std::unique_ptr<ShaderPass> {
    return std::make_unique<Pass>(m, env);
  };
}

}  // namespace

void RegisterGameShaders() {
  RegisterEffectShaders();
  const Vector4 white(1.0f), black(0.0f, 0.0f, 0.0f, 1.0f);
  RenderState opaque;
  std::vector<ShaderProperty> surface{ColorProp("_Color", white),       TextureProp("_MainTex", "white"),
                                      TextureProp("_Paint", ""),        TextureProp("_Mask", ""),
                                      FloatProp("_OutlineFactor", 0.0f), ColorProp("_OutlineColor", black),
                                      FloatProp("_Cutoff", 0.5f)};
  // Both surface shaders start from a copy of the common list, so a property added to surface
  // reaches the two of them.
  std::vector<ShaderProperty> paintable = surface;
  paintable.push_back(FloatProp("_Glossiness", 0.0f));
  ProgramShader::RegisterOnce("Custom/Paintable", RenderQueue::Geometry, opaque, paintable, BindPass<PaintablePass>());
  std::vector<ShaderProperty> matcap = surface;
  matcap.push_back(TextureProp("_MatCap", ""));
  matcap.push_back(TextureProp("_MatCap2", ""));
  matcap.push_back(FloatProp("_MatCap2Factor", 0.0f));
  ProgramShader::RegisterOnce("Custom/MatCap", RenderQueue::Geometry, opaque, matcap, BindPass<MatCapPass>());

  RenderState cutout;
  cutout.cull = CullMode::Off;
  ProgramShader::RegisterOnce("Custom/MaskCutout", RenderQueue::AlphaTest, cutout,
                              {ColorProp("_Color", white), TextureProp("_MainTex", "white"), FloatProp("_Cutoff", 0.5f)},
                              BindPass<MaskCutoutPass>());

  RenderState depthOnly;
  depthOnly.blend = BlendMode::Multiply;
  depthOnly.zWrite = true;
  // Drawn with the opaque geometry, before what it should hide.
  ProgramShader::RegisterOnce("Custom/DepthOnly", RenderQueue::Geometry - 10, depthOnly, {},
                              [](const Material&, const ShaderEnvironment&) -> std::unique_ptr<ShaderPass> {
                                // DepthOnlyPass takes nothing from the material, so BindPass does
                                // not fit it.
                                return std::make_unique<DepthOnlyPass>();
                              },
                              true);

  RenderState shell;
  shell.cull = CullMode::Front;
  // The queue places the shell after Paintable and MatCap, which are registered at Geometry
  // itself.
  ProgramShader::RegisterOnce("Custom/Outline", RenderQueue::Geometry + 10, shell,
                              {ColorProp("_OutlineColor", white)},
                              [](const Material& m, const ShaderEnvironment&) -> std::unique_ptr<ShaderPass> {
                                return std::make_unique<FlatPass>(GetVector(m, "_OutlineColor", Vector4(1.0f)));
                              });
}

}  // namespace engine
