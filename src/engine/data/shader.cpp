/*
 * Shades fragments on the CPU with built-in programs that differ in three switches: lighting,
 * texture and vertex colour. Shaders are kept by name in a registry; Bind gathers what a draw
 * needs from the material and the environment into a pass, which then shades whole spans or single
 * fragments. Both paths carry the same formulas, so a change to the lighting or the texture
 * transform has to be made in each. StateFor derives blending, depth, culling and cutoff from the
 * material, and RenderQueueFor picks the queue from that result.
 */
#include "engine/data/shader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/vector_clones.h"
#include "engine/data/material.h"
#include "engine/data/texture2d.h"

namespace engine {
namespace {

// --- the built-in programs ---

struct BuiltinSpec {
  // The programs below fill these fields by position, so BuiltinSpec{false, true, true} is unlit,
  // textured and tinted by vertex colour. Changing the order of the fields would change those
  // programs without a compile error.
  bool lit = false;
  bool textured = true;
  bool vertexColor = false;
};

class BuiltinPass final : public ShaderPass {
 public:
  BuiltinPass(const BuiltinSpec& spec, const Material& material, const ShaderEnvironment& env) : spec_(spec) {
    Vector4 c(1.0f);
    material.TryGetVector("_Color", c);
    color_ = c;
    if (spec_.textured) {
      // A texture given by the environment wins over the material's _MainTex. With neither, the
      // sampler stays as it was constructed.
      Texture* t = env.mainTexture;
      if (t || (material.TryGetTexture("_MainTex", t) && t)) sampler_ = t->sampler();
      // The scale is in x and y, the offset in z and w. With (2, 2, 0.5, 0) the coordinate (0.25,
      // 0.25) is sampled at (1, 0.5).
      Vector4 st = material.GetTextureScaleOffset("_MainTex");
      scale_ = Vector2(st.x, st.y);
      offset_ = Vector2(st.z, st.w);
    }
    if (spec_.lit) {
      ambient_ = env.ambient;
      lights_ = env.lights;
      // Stays true when there are no lights at all, since ambient light needs no position either.
      for (const ShaderLight& l : lights_) directionalOnly_ &= l.type == ShaderLightType::Directional;
    }
  }

  unsigned inputs() const override {
    unsigned in = 0;
    if (spec_.textured) in |= FragmentInputs::Uv0;
    if (spec_.vertexColor) in |= FragmentInputs::Color;
    if (spec_.lit) {
      in |= FragmentInputs::WorldNormal;
      // Only point and spot lights read the position, so spans lit by directional lights alone can
      // go without it.
      if (!directionalOnly_) in |= FragmentInputs::WorldPosition;
    }
    return in;
  }

  void ShadeSpan(const FragmentSpan& in, ShadedSpan& out) const override {
    if (spec_.textured) {
      std::uint32_t texel[FragmentSpan::kMax];
      SampleTexture(in, texel);
      Modulate(in, out, spec_.vertexColor, texel);
    } else {
      Modulate(in, out, spec_.vertexColor, nullptr);
    }
    // Has to follow Modulate, which writes the colours that Light then multiplies.
    if (spec_.lit) Light(in, out);
  }

  // The steps of ShadeSpan for one fragment. It returns true for each fragment: the alpha cutoff
  // is not applied here, and alpha is just passed on.
  bool Shade(const Fragment& f, Vector4& out) const override {
    Vector4 c = color_;
    if (spec_.textured) c *= sampler_.Sample(f.uv0.x * scale_.x + offset_.x, f.uv0.y * scale_.y + offset_.y);
    if (spec_.vertexColor) c *= f.color;
    if (spec_.lit) {
      Vector3 n = f.worldNormal;
      float len2 = glm::dot(n, n);
      // A zero normal has no direction and stays zero, so such a fragment gets ambient light only.
      if (len2 > 0.0f) n *= 1.0f / std::sqrt(len2);
      if (!f.frontFacing) n = -n;
      Vector3 light = ambient_;
      for (const ShaderLight& l : lights_) light += Contribution(l, n, f.worldPosition);
      c = Vector4(Vector3(c) * light, c.w);
    }
    out = c;
    return true;
  }

 private:
  CRAFT_VECTOR_CLONES
  void SampleTexture(const FragmentSpan& in, std::uint32_t* texel) const {
    // The buffers have a fixed size and the count is not checked, so a span must not hold more
    // than kMax fragments.
    float u[FragmentSpan::kMax], v[FragmentSpan::kMax];
    const int n = in.count;
    for (int i = 0; i < n; ++i) {
      u[i] = in.u0[i] * scale_.x + offset_.x;
      v[i] = in.v0[i] * scale_.y + offset_.y;
    }
    // Only the first n coordinates are read (and were written).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    sampler_.SampleSpan(u, v, n, texel);
#pragma GCC diagnostic pop
  }

  // The material colour times the texels (when given) and the vertex colour.
  CRAFT_VECTOR_CLONES
  void Modulate(const FragmentSpan& in, ShadedSpan& out, bool vertexColor, const std::uint32_t* texel) const {
    const int n = in.count;
    constexpr float k = 1.0f / 255.0f;
    for (int i = 0; i < n; ++i) {
      float r = color_.x, g = color_.y, b = color_.z, a = color_.w;
      if (texel) {
        // Red is in the lowest byte and alpha in the highest. The texel 0x80FF0000 gives red 0,
        // green 0, blue 255 / 255 = 1 and alpha 128 / 255, about 0.5.
        const std::uint32_t t = texel[i];
        r *= static_cast<float>(t & 255u) * k;
        g *= static_cast<float>((t >> 8) & 255u) * k;
        b *= static_cast<float>((t >> 16) & 255u) * k;
        a *= static_cast<float>(t >> 24) * k;
      }
      if (vertexColor) {
        r *= in.r[i];
        g *= in.g[i];
        b *= in.b[i];
        a *= in.a[i];
      }
      out.r[i] = r;
      out.g[i] = g;
      out.b[i] = b;
      out.a[i] = a;
      out.keep[i] = true;
    }
  }

  // Lambert lighting with ambient: directional lights over the whole span
  // at once, other lights fragment by fragment.
  CRAFT_VECTOR_CLONES
  void Light(const FragmentSpan& in, ShadedSpan& out) const {
    const int n = in.count;
    float nx[FragmentSpan::kMax], ny[FragmentSpan::kMax], nz[FragmentSpan::kMax];
    float lr[FragmentSpan::kMax], lg[FragmentSpan::kMax], lb[FragmentSpan::kMax];
    const float flip = in.frontFacing ? 1.0f : -1.0f;
    for (int i = 0; i < n; ++i) {
      const float x = in.nx[i], y = in.ny[i], z = in.nz[i];
      const float len2 = x * x + y * y + z * z;
      // Normalising and turning the normal of a back face share one factor: (0, 0, 2) on a back
      // face gives s = -0.5 and the normal (0, 0, -1). A zero normal is kept at zero instead of
      // dividing by zero.
      const float s = len2 > 0.0f ? flip / std::sqrt(len2) : flip;
      nx[i] = x * s;
      ny[i] = y * s;
      nz[i] = z * s;
      lr[i] = ambient_.x;
      lg[i] = ambient_.y;
      lb[i] = ambient_.z;
    }
    for (const ShaderLight& l : lights_) {
      if (l.type == ShaderLightType::Directional) {
        const float dx = l.direction.x, dy = l.direction.y, dz = l.direction.z;
        const float cr = l.color.x, cg = l.color.y, cb = l.color.z;
        for (int i = 0; i < n; ++i) {
          // The direction is the way the light travels, hence the minus: light going down, (0, -1,
          // 0), on a normal pointing up, (0, 1, 0), gives d = 1. Surfaces turned away give a
          // negative value, which is cut to 0 so that they aren't darkened. The direction is used
          // at its given length.
          float d = -(nx[i] * dx + ny[i] * dy + nz[i] * dz);
          d = d > 0.0f ? d : 0.0f;
          lr[i] += cr * d;
          lg[i] += cg * d;
          lb[i] += cb * d;
        }
        continue;
      }
      // Point and spot lights: Contribution over the span, one loop per
      // kind so that each has no branches.
      const float r2 = l.range * l.range;
      // Cosines fall as angles grow, so this is positive when the inner cone is narrower than the
      // outer one. At zero or below, the division for the soft edge would fail or run backwards,
      // so those lights take the hard edge.
      const float spanCos = l.cosInner - l.cosOuter;
      // The kind arrives as a type, so the tests on it are settled at compile time and each call
      // gets a loop of its own.
      auto lights = [&](auto kind) {
        constexpr int kKind = decltype(kind)::value;  // 0 point, 1 spot with a soft edge, 2 hard edge
        for (int i = 0; i < n; ++i) {
          const float tx = l.position.x - in.px[i], ty = l.position.y - in.py[i], tz = l.position.z - in.pz[i];
          const float d2 = tx * tx + ty * ty + tz * tz;
          // False at the range and beyond, and also exactly at the light, where there is no
          // direction to it. Such fragments still go through the arithmetic, with 1 in place of d2
          // to keep the root and the division finite, and k then drops the result.
          const bool reached = d2 < r2 && d2 > 0.0f;
          const float inv = 1.0f / std::sqrt(reached ? d2 : 1.0f);
          const float dx = tx * inv, dy = ty * inv, dz = tz * inv;
          const float q = d2 / r2;
          // Falls from 1 at the light to exactly 0 at the range, so there is no visible rim. At
          // half the range q is 0.25, which gives 0.75 / 7.25, about 0.1.
          float attenuation = (1.0f - q) / (1.0f + 25.0f * q);
          if constexpr (kKind != 0) {
            // The vector d points to the light and the light's direction away from it, so the
            // minus makes the middle of the beam 1.
            const float cosAngle = -(dx * l.direction.x + dy * l.direction.y + dz * l.direction.z);
            float t;
            if constexpr (kKind == 1) {
              t = (cosAngle - l.cosOuter) / spanCos;
              t = t > 0.0f ? t : 0.0f;
              t = t < 1.0f ? t : 1.0f;
            } else {
              t = cosAngle >= l.cosOuter ? 1.0f : 0.0f;
            }
            // Smooths the edge of the cone while leaving 0 and 1 unchanged, so the hard edge stays
            // hard. With cosOuter 0.7, cosInner 0.9 and cosAngle 0.75, t is 0.25 and the factor is
            // 0.0625 * 2.5, about 0.16.
            attenuation *= t * t * (3.0f - 2.0f * t);
          }
          float d = nx[i] * dx + ny[i] * dy + nz[i] * dz;
          d = d > 0.0f ? d : 0.0f;
          const float k = reached ? attenuation * d : 0.0f;
          lr[i] += l.color.x * k;
          lg[i] += l.color.y * k;
          lb[i] += l.color.z * k;
        }
      };
      if (l.type != ShaderLightType::Spot)
        lights(std::integral_constant<int, 0>());
      else if (spanCos > 0.0f)
        lights(std::integral_constant<int, 1>());
      else
        lights(std::integral_constant<int, 2>());
    }
    // The light is summed first and applied once. The sum is not clamped and may exceed 1; alpha
    // is not lit.
    for (int i = 0; i < n; ++i) {
      out.r[i] *= lr[i];
      out.g[i] *= lg[i];
      out.b[i] *= lb[i];
    }
  }

  // One light's share for one fragment, with the same formulas as the loops in Light. The normal n
  // is expected to be of unit length, or zero.
  static Vector3 Contribution(const ShaderLight& l, const Vector3& n, const Vector3& p) {
    if (l.type == ShaderLightType::Directional) return l.color * std::max(0.0f, -glm::dot(n, l.direction));
    Vector3 toLight = l.position - p;
    float d2 = glm::dot(toLight, toLight);
    float r2 = l.range * l.range;
    // Written as a negated test so that a distance that is not a number also ends here and adds no
    // light.
    if (!(d2 < r2) || d2 <= 0.0f) return Vector3(0.0f);
    Vector3 dir = toLight * (1.0f / std::sqrt(d2));
    float q = d2 / r2;
    float attenuation = (1.0f - q) / (1.0f + 25.0f * q);
    if (l.type == ShaderLightType::Spot) {
      float cosAngle = -glm::dot(dir, l.direction);
      float span = l.cosInner - l.cosOuter;
      float t = span > 0.0f ? std::clamp((cosAngle - l.cosOuter) / span, 0.0f, 1.0f) : (cosAngle >= l.cosOuter ? 1.0f : 0.0f);
      attenuation *= t * t * (3.0f - 2.0f * t);
    }
    return l.color * (attenuation * std::max(0.0f, glm::dot(n, dir)));
  }

  BuiltinSpec spec_;
  Vector4 color_{1.0f};
  TextureSampler sampler_;
  Vector2 scale_{1.0f};
  Vector2 offset_{0.0f};
  Vector3 ambient_{0.0f};
  std::vector<ShaderLight> lights_;
  bool directionalOnly_ = true;
};

class BuiltinShader final : public Shader {
 public:
  BuiltinShader(std::string name, int queue, RenderState state, std::vector<ShaderProperty> properties,
                BuiltinSpec spec)
      : Shader(std::move(name), queue, state, std::move(properties)), spec_(spec) {}

  std::unique_ptr<ShaderPass> Bind(const Material& material, const ShaderEnvironment& env) const override {
    return std::make_unique<BuiltinPass>(spec_, material, env);
  }

 private:
  BuiltinSpec spec_;
};

ShaderProperty ColorProperty(const char* name, Vector4 value) {
  return ShaderProperty{name, ShaderPropertyType::Color, value, {}};
}
ShaderProperty FloatProperty(const char* name, float value) {
  return ShaderProperty{name, ShaderPropertyType::Float, Vector4(value, 0.0f, 0.0f, 0.0f), {}};
}
ShaderProperty TextureProperty(const char* name, const char* defaultTexture) {
  return ShaderProperty{name, ShaderPropertyType::Texture, Vector4(0.0f), defaultTexture};
}

struct Registry {
  // std::less<> lets find take a string_view without building a string. The map owns the shaders.
  std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders;
};

Registry& TheRegistry();

// Gets the registry as an argument because it runs while TheRegistry is still initialising its
// static; calling TheRegistry from here would enter that initialisation again.
void AddBuiltins(Registry& r) {
  auto add = [&](std::string name, int queue, RenderState state, std::vector<ShaderProperty> props, BuiltinSpec spec) {
    // The next line moves the name into the shader, so the key needs its own copy.
    std::string key = name;
    r.shaders[key] = std::make_unique<BuiltinShader>(std::move(name), queue, state, std::move(props), spec);
  };
  const Vector4 white(1.0f);
  RenderState opaque;
  RenderState transparent;
  transparent.blend = BlendMode::AlphaBlend;
  // Blended surfaces don't write depth; otherwise a near one drawn first would hide whatever is
  // drawn behind it later.
  transparent.zWrite = false;
  RenderState cutout;
  cutout.alphaTest = true;
  RenderState sprite = transparent;
  // Drawn from both sides, so a sprite mirrored by a negative scale still shows.
  sprite.cull = CullMode::Off;

  // The two lit shaders differ only in the name of their mode property, _Mode or _Surface;
  // StateFor reads both.
  auto litProps = [&](const char* modeName) {
    return std::vector<ShaderProperty>{ColorProperty("_Color", white), TextureProperty("_MainTex", "white"),
                                       FloatProperty("_Cutoff", 0.5f), FloatProperty(modeName, 0.0f)};
  };
  BuiltinSpec lit{true, true, true};
  add("Standard", RenderQueue::Geometry, opaque, litProps("_Mode"), lit);
  add("Lit", RenderQueue::Geometry, opaque, litProps("_Surface"), lit);

  std::vector<ShaderProperty> texProps{ColorProperty("_Color", white), TextureProperty("_MainTex", "white"),
                                       FloatProperty("_Cutoff", 0.5f)};
  add("Unlit/Texture", RenderQueue::Geometry, opaque, texProps, BuiltinSpec{false, true, false});
  add("Unlit/Color", RenderQueue::Geometry, opaque, {ColorProperty("_Color", white)}, BuiltinSpec{false, false, false});
  add("Unlit/Transparent", RenderQueue::Transparent, transparent, texProps, BuiltinSpec{false, true, false});
  add("Unlit/Transparent Cutout", RenderQueue::AlphaTest, cutout, texProps, BuiltinSpec{false, true, false});
  add("Sprites/Default", RenderQueue::Transparent, sprite, texProps, BuiltinSpec{false, true, true});
  add("UI/Default", RenderQueue::Transparent, sprite, texProps, BuiltinSpec{false, true, true});
}

Registry& TheRegistry() {
  // Built on first use and never deleted, so shaders can still be reached while the process tears
  // down its statics.
  static Registry* registry = [] {
    auto* r = new Registry();
    AddBuiltins(*r);
    return r;
  }();
  return *registry;
}

}  // namespace

ShaderPass::~ShaderPass() = default;

// Serves passes that implement only Shade. Get copies each input array, including those the pass
// did not ask for, so these need the values from FillDefaults first.
void ShaderPass::ShadeSpan(const FragmentSpan& in, ShadedSpan& out) const {
  for (int i = 0; i < in.count; ++i) {
    Vector4 c;
    out.keep[i] = Shade(in.Get(i), c);
    out.r[i] = c.x;
    out.g[i] = c.y;
    out.b[i] = c.z;
    out.a[i] = c.w;
  }
}

Fragment FragmentSpan::Get(int i) const {
  Fragment f;
  f.worldPosition = Vector3(px[i], py[i], pz[i]);
  f.worldNormal = Vector3(nx[i], ny[i], nz[i]);
  f.uv0 = Vector2(u0[i], v0[i]);
  f.uv1 = Vector2(u1[i], v1[i]);
  f.color = Vector4(r[i], g[i], b[i], a[i]);
  f.frontFacing = frontFacing;
  return f;
}

// Fills the arrays that are not named in inputs. Colour gets 1 so that multiplying by it changes
// nothing; the others get 0. All kMax entries are written, whatever the span's count.
void FragmentSpan::FillDefaults(unsigned inputs) {
  auto fill = [&](float* p, float value) { std::fill(p, p + kMax, value); };
  if (!(inputs & FragmentInputs::WorldPosition)) {
    fill(px, 0.0f);
    fill(py, 0.0f);
    fill(pz, 0.0f);
  }
  if (!(inputs & FragmentInputs::WorldNormal)) {
    fill(nx, 0.0f);
    fill(ny, 0.0f);
    fill(nz, 0.0f);
  }
  if (!(inputs & FragmentInputs::Uv0)) {
    fill(u0, 0.0f);
    fill(v0, 0.0f);
  }
  if (!(inputs & FragmentInputs::Uv1)) {
    fill(u1, 0.0f);
    fill(v1, 0.0f);
  }
  if (!(inputs & FragmentInputs::Color)) {
    fill(r, 1.0f);
    fill(g, 1.0f);
    fill(b, 1.0f);
    fill(a, 1.0f);
  }
}

Shader::Shader(std::string name, int renderQueue, RenderState baseState, std::vector<ShaderProperty> properties)
    : Object(std::move(name)), renderQueue_(renderQueue), baseState_(baseState), properties_(std::move(properties)) {}

Shader* Shader::TryFind(std::string_view name) {
  Registry& r = TheRegistry();
  auto it = r.shaders.find(name);
  // A destroyed shader can still have its entry in the map, so finding the name is not enough.
  if (it == r.shaders.end() || it->second->destroyed()) return nullptr;
  return it->second.get();
}

Shader* Shader::Find(std::string_view name) {
  Shader* shader = TryFind(name);
  if (!shader) Debug::LogError("Shader.Find: no shader named '" + std::string(name) + "'");
  return shader;
}

// Takes ownership. A refused shader is deleted on return, so the caller must not keep a raw
// pointer to it.
Shader* Shader::Register(std::unique_ptr<Shader> shader) {
  if (!shader) return nullptr;
  Registry& r = TheRegistry();
  if (shader->name().empty() || r.shaders.count(shader->name())) {
    Debug::LogError("Shader.Register: the name '" + shader->name() + "' is empty or taken; refused");
    return nullptr;
  }
  Shader* raw = shader.get();
  r.shaders[shader->name()] = std::move(shader);
  return raw;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
  for (const ShaderProperty& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

// Starts from the shader's base state and applies the material on top. Keywords come first; the
// numbers _Mode, _Surface and _AlphaClip count only when none of those keywords is on, so the two
// can't contradict each other. Culling, depth and cutoff come last in either case.
RenderState Shader::StateFor(const Material& m) const {
  RenderState s = baseState_;
  auto ownFloat = [&](const char* name, float& out) { return m.HasOwnFloat(name) && m.TryGetFloat(name, out); };
  float v = 0.0f;
  bool keyword = false;
  if (m.IsKeywordEnabled("_ALPHATEST_ON")) {
    s.alphaTest = true;
    keyword = true;
  }
  if (m.IsKeywordEnabled("_ALPHABLEND_ON") || m.IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT")) {
    s.blend = BlendMode::AlphaBlend;
    s.zWrite = false;
    keyword = true;
  }
  // Tested after the alpha blend keywords, so premultiplied blending wins when both are on.
  if (m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON")) {
    s.blend = BlendMode::Premultiplied;
    s.zWrite = false;
    keyword = true;
  }
  if (!keyword) {
    if (ownFloat("_Mode", v)) {
      // The cast drops the fraction, so 2.9 counts as 2. Mode 1 tests alpha, 2 blends, 3 blends
      // premultiplied, and other values leave the base state.
      int mode = static_cast<int>(v);
      if (mode == 1) s.alphaTest = true;
      if (mode == 2 || mode == 3) {
        s.blend = mode == 2 ? BlendMode::AlphaBlend : BlendMode::Premultiplied;
        s.zWrite = false;
      }
    }
    if (ownFloat("_Surface", v) && static_cast<int>(v) == 1) {
      s.blend = BlendMode::AlphaBlend;
      s.zWrite = false;
    }
    if (ownFloat("_AlphaClip", v) && v != 0.0f) s.alphaTest = true;
  }
  if (ownFloat("_Cull", v)) {
    int c = static_cast<int>(v);
    // A number outside the enum is ignored: 7 leaves the shader's own culling in place.
    if (c >= 0 && c <= 2) s.cull = static_cast<CullMode>(c);
  }
  // Comes after the blend settings, so a material can turn depth writing back on for a blended
  // surface.
  if (ownFloat("_ZWrite", v)) s.zWrite = v != 0.0f;
  if (ownFloat("_ZTest", v)) {
    int c = static_cast<int>(v);
    if (c >= 0 && c <= static_cast<int>(CompareFunction::Always)) s.zTest = static_cast<CompareFunction>(c);
  }
  // Read without the HasOwnFloat test used for the numbers above. An infinite value or one that is
  // not a number is ignored, and the base cutoff stays.
  if (m.TryGetFloat("_Cutoff", v) && std::isfinite(v)) s.alphaCutoff = v;
  return s;
}

int Shader::RenderQueueFor(const Material& material) const {
  RenderState s = StateFor(material);
  // Blending is tested first, so a material that both blends and tests alpha is drawn with the
  // transparent ones. The maximum only moves a shader to a later queue, never to an earlier one
  // than its own.
  if (s.transparent()) return std::max(renderQueue_, static_cast<int>(RenderQueue::Transparent));
  if (s.alphaTest) return std::max(renderQueue_, static_cast<int>(RenderQueue::AlphaTest));
  return renderQueue_;
}

}  // namespace engine
