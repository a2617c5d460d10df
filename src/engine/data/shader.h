// Shader: a named CPU program that turns a fragment (interpolated position,
// normal, texture coordinates and vertex colour) into a colour, with the
// properties it reads and the render state (blending, culling, depth) it
// asks for. Shader::Find looks programs up by name in a registry that holds
// the built-in shaders and any that other libraries register.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/vector.h"
#include "engine/core/object.h"

namespace engine {

class Material;

enum class BlendMode {
  Opaque,         // the fragment replaces the target
  AlphaBlend,     // src * a + dst * (1 - a)
  Premultiplied,  // src + dst * (1 - a)
  Additive,       // src + dst
  Multiply,       // src * dst
};
enum class CullMode { Off = 0, Front = 1, Back = 2 };
// Numbered as the "_ZTest" property reads them.
enum class CompareFunction { Disabled = 0, Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

// How the fragments of one material are tested and written.
struct RenderState {
  BlendMode blend = BlendMode::Opaque;
  CullMode cull = CullMode::Back;
  bool zWrite = true;
  CompareFunction zTest = CompareFunction::LessEqual;
  bool alphaTest = false;     // discard fragments whose alpha is below the cut-off
  float alphaCutoff = 0.5f;

  bool transparent() const { return blend != BlendMode::Opaque; }
};

// The render queues: opaque geometry below 2500 is drawn front to back, the
// rest back to front.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int GeometryLast = 2500;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

enum class ShaderLightType { Directional, Point, Spot };

// One light as the programs see it, in world space.
struct ShaderLight {
  ShaderLightType type = ShaderLightType::Directional;
  Vector3 position{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};  // the way the light travels (unit)
  Vector3 color{1.0f};                  // colour times intensity
  float range = 10.0f;
  float cosOuter = 0.0f;  // spot cone: cos of half the spot angle
  float cosInner = 1.0f;
};

class Texture;

// What a draw adds to its material: the ambient colour, the lights, and the
// renderer's own main texture (a sprite's), which stands in for "_MainTex".
struct ShaderEnvironment {
  Vector3 ambient{0.2f};
  std::vector<ShaderLight> lights;
  Vector3 cameraPosition{0.0f};
  Texture* mainTexture = nullptr;
};

// One fragment's inputs, interpolated perspective-correctly.
struct Fragment {
  Vector3 worldPosition{0.0f};
  Vector3 worldNormal{0.0f};  // not normalised
  Vector2 uv0{0.0f};
  Vector2 uv1{0.0f};
  Vector4 color{1.0f};  // vertex colour (white without one)
  bool frontFacing = true;
};

// The fragment values a pass reads (a bit set). The rasterizer interpolates
// only these; the others keep the defaults of Fragment.
namespace FragmentInputs {
inline constexpr unsigned WorldPosition = 1u;
inline constexpr unsigned WorldNormal = 2u;
inline constexpr unsigned Uv0 = 4u;
inline constexpr unsigned Uv1 = 8u;
inline constexpr unsigned Color = 16u;
inline constexpr unsigned All = 31u;
}  // namespace FragmentInputs

// Up to kMax fragments of one triangle (from one or more of its rows, so not
// necessarily neighbours), as arrays: the values a pass declared it reads are
// filled, the others hold Fragment's defaults.
struct FragmentSpan {
  static constexpr int kMax = 64;
  int count = 0;
  bool frontFacing = true;
  float px[kMax], py[kMax], pz[kMax];  // world position
  float nx[kMax], ny[kMax], nz[kMax];  // world normal, not normalised
  float u0[kMax], v0[kMax];
  float u1[kMax], v1[kMax];
  float r[kMax], g[kMax], b[kMax], a[kMax];  // vertex colour

  // Fragment i as Shade takes it.
  Fragment Get(int i) const;
  // Fills the values `inputs` leaves out with Fragment's defaults.
  void FillDefaults(unsigned inputs);
};

// The colours of a span before blending; keep false discards a fragment.
struct ShadedSpan {
  float r[FragmentSpan::kMax], g[FragmentSpan::kMax], b[FragmentSpan::kMax], a[FragmentSpan::kMax];
  bool keep[FragmentSpan::kMax];
};

// A shader bound to one material and one lighting for one draw. Shade and
// ShadeSpan are called from several threads at once, so they must not
// change anything.
//
// A pass needs only Shade. A pass may also, to run faster, declare the
// values it reads (inputs) and shade whole spans (ShadeSpan); the default
// ShadeSpan calls Shade for each fragment.
class ShaderPass {
 public:
  virtual ~ShaderPass();
  // The fragment's colour before blending (0..1 channels); false discards it.
  virtual bool Shade(const Fragment& fragment, Vector4& out) const = 0;
  // What Shade and ShadeSpan read (FragmentInputs bits); by default all.
  virtual unsigned inputs() const { return FragmentInputs::All; }
  // Shades in.count fragments into out (the same as Shade on each).
  virtual void ShadeSpan(const FragmentSpan& in, ShadedSpan& out) const;
};

enum class ShaderPropertyType { Color, Vector, Float, Texture };

struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  Vector4 defaultValue{0.0f};  // colours and vectors; floats in x
  // Textures: "white" or "black" for the shared solid texture, empty for none
  // (which samples as white).
  std::string defaultTexture;
};

class Shader : public Object {
 public:
  static constexpr const char* kTypeName = "Shader";
  const char* TypeName() const override { return kTypeName; }

  // The registered shader with this name; null (with a logged error) when
  // there is none. The built-ins: "Standard" and "Lit" (Lambert lighting
  // with ambient, _MainTex x _Color x vertex colour), "Unlit/Texture",
  // "Unlit/Color", "Unlit/Transparent", "Unlit/Transparent Cutout",
  // "Sprites/Default" and "UI/Default".
  static Shader* Find(std::string_view name);
  // The same lookup without logging a miss, for callers that report it themselves.
  static Shader* TryFind(std::string_view name);
  // Adds a program to the registry; a name already taken is refused with an
  // error (null). The registry owns it for the whole run.
  static Shader* Register(std::unique_ptr<Shader> shader);

  // The queue the shader asks for by default.
  int renderQueue() const { return renderQueue_; }
  const std::vector<ShaderProperty>& properties() const { return properties_; }
  const ShaderProperty* FindProperty(std::string_view name) const;
  bool isSupported() const { return true; }

  // The state and queue for a material: the shader's own, changed by the
  // material's keywords and properties. Keywords "_ALPHATEST_ON" (cut-off at
  // "_Cutoff"), "_ALPHABLEND_ON" (alpha blending), "_ALPHAPREMULTIPLY_ON"
  // (premultiplied) and "_SURFACE_TYPE_TRANSPARENT"; otherwise the float
  // "_Mode" (0 opaque, 1 cut-off, 2 fade, 3 transparent), "_Surface" (1
  // transparent) and "_AlphaClip" (1 cut-off). Then "_Cull" (0 off, 1 front,
  // 2 back), "_ZWrite" (0 or 1) and "_ZTest" (CompareFunction) when the
  // material sets them. Transparent materials go to queue 3000 and cut-off
  // ones to 2450 unless the shader's own queue is later.
  virtual RenderState StateFor(const Material& material) const;
  virtual int RenderQueueFor(const Material& material) const;
  // The program for one draw.
  virtual std::unique_ptr<ShaderPass> Bind(const Material& material, const ShaderEnvironment& environment) const = 0;

 protected:
  Shader(std::string name, int renderQueue, RenderState baseState, std::vector<ShaderProperty> properties);

 private:
  int renderQueue_;
  RenderState baseState_;
  std::vector<ShaderProperty> properties_;
};

}  // namespace engine
