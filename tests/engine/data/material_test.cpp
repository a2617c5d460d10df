/*
 * Checks how a Material combines its Shader with its own keywords, properties and queue, and how
 * the result shades fragments on the CPU. Shaders are looked up by name in a registry; a Material
 * built on one works out its render state and queue from what has been set on it. For shading,
 * Shader::Bind turns a material and a lighting environment into a pass, whose Shade then colours
 * one fragment at a time. Misuse is expected to log an error and return a null or default value.
 */
#include "engine/data/material.h"

#include <gtest/gtest.h>

#include "engine/data/texture2d.h"
#include "testing/test_world.h"

namespace engine {
namespace {

using testing_support::TestWorld;

// TestWorld supplies the world that creates texture assets and the Logged and Count checks on the
// log.
class MaterialTest : public TestWorld {};

TEST_F(MaterialTest, BuiltInShadersAreFoundByNameWithTheirQueues) {
  struct Case {
    const char* name;
    int queue;
    bool transparent;
    // Cutout shaders sit at 2450, between opaque at 2000 and transparent at 3000, and do not count
    // as transparent. The sprite and UI shaders also draw both faces.
    CullMode cull;
  } cases[] = {{"Standard", 2000, false, CullMode::Back},        {"Lit", 2000, false, CullMode::Back},
               {"Unlit/Texture", 2000, false, CullMode::Back},   {"Unlit/Color", 2000, false, CullMode::Back},
               {"Unlit/Transparent", 3000, true, CullMode::Back}, {"Unlit/Transparent Cutout", 2450, false, CullMode::Back},
               {"Sprites/Default", 3000, true, CullMode::Off},   {"UI/Default", 3000, true, CullMode::Off}};
  for (const Case& c : cases) {
    Shader* s = Shader::Find(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    Material m(s);
    EXPECT_EQ(m.renderQueue(), c.queue) << c.name;
    EXPECT_EQ(m.renderState().transparent(), c.transparent) << c.name;
    EXPECT_EQ(m.renderState().cull, c.cull) << c.name;
  }
  EXPECT_EQ(Shader::Find("Nope/None"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "no shader named 'Nope/None'"));
}

TEST_F(MaterialTest, KeywordsAndModePropertiesPickTheVariant) {
  Material m(Shader::Find("Standard"));
  // The keyword alone turns on alpha testing and moves the queue from 2000 to 2450.
  m.EnableKeyword("_ALPHATEST_ON");
  m.SetFloat("_Cutoff", 0.3f);
  EXPECT_TRUE(m.renderState().alphaTest);
  EXPECT_FLOAT_EQ(m.renderState().alphaCutoff, 0.3f);
  EXPECT_EQ(m.renderQueue(), 2450);
  m.DisableKeyword("_ALPHATEST_ON");
  m.EnableKeyword("_ALPHABLEND_ON");
  EXPECT_EQ(m.renderState().blend, BlendMode::AlphaBlend);
  EXPECT_FALSE(m.renderState().zWrite);
  EXPECT_EQ(m.renderQueue(), 3000);
  EXPECT_EQ(m.shaderKeywords(), std::vector<std::string>{"_ALPHABLEND_ON"});

  Material byMode(Shader::Find("Standard"));
  // The _Mode property selects blending without any keyword being enabled.
  byMode.SetFloat("_Mode", 3);
  EXPECT_EQ(byMode.renderState().blend, BlendMode::Premultiplied);
  // Explicit state properties are applied over what the mode chose. Enum values travel as floats,
  // as with _ZTest below.
  byMode.SetFloat("_Cull", 0);
  byMode.SetFloat("_ZWrite", 1);
  byMode.SetFloat("_ZTest", static_cast<float>(CompareFunction::Always));
  RenderState s = byMode.renderState();
  EXPECT_EQ(s.cull, CullMode::Off);
  EXPECT_TRUE(s.zWrite);
  EXPECT_EQ(s.zTest, CompareFunction::Always);
  byMode.set_renderQueue(2100);
  EXPECT_EQ(byMode.renderQueue(), 2100);
  // A negative queue removes the override, so the value comes from the blend mode again: 3000, not
  // 2100.
  byMode.set_renderQueue(-1);
  EXPECT_EQ(byMode.renderQueue(), 3000);
}

TEST_F(MaterialTest, ValuesFallBackToShaderDefaultsAndUnknownNamesLog) {
  Material m(Shader::Find("Standard"));
  EXPECT_EQ(m.color(), Color::white());
  EXPECT_TRUE(m.HasProperty("_Color"));
  EXPECT_FALSE(m.HasProperty("_ShowMask"));
  // Standard does not declare _ShowMask, so reading it logs and gives a default colour. Setting it
  // below is allowed and makes the property exist on this material.
  EXPECT_EQ(m.GetColor("_ShowMask"), Color());
  EXPECT_TRUE(Logged(LogLevel::Error, "has no colour property '_ShowMask'"));
  m.SetColor("_ShowMask", Color(0, 1, 0, 1));
  EXPECT_TRUE(m.HasProperty("_ShowMask"));
  // A value set as a colour can be read back as a vector with the same four components.
  EXPECT_EQ(m.GetVector("_ShowMask"), Vector4(0, 1, 0, 1));
  m.SetInt("_Count", 3);
  EXPECT_EQ(m.GetInt("_Count"), 3);
  EXPECT_EQ(m.mainTexture(), nullptr);  // declared, never set: no error
  // The single error is the early _ShowMask read; the unset main texture and the undeclared _Count
  // added none.
  EXPECT_EQ(Count(LogLevel::Error), 1);

  Texture2D* tex = world().CreateAsset<Texture2D>(2, 2);
  m.set_mainTexture(tex);
  m.set_mainTextureScale(Vector2(2, 3));
  m.SetTextureOffset("_MainTex", Vector2(0.5f, 0.25f));
  EXPECT_EQ(m.mainTexture(), tex);
  // Scale is in x and y, offset in z and w. Setting the offset must leave the earlier scale of (2,
  // 3) alone.
  EXPECT_EQ(m.GetTextureScaleOffset("_MainTex"), Vector4(2, 3, 0.5f, 0.25f));
  Object::DestroyImmediate(tex);
  EXPECT_EQ(m.mainTexture(), nullptr);  // a destroyed texture reads as missing
}

TEST_F(MaterialTest, CopiesAreIndependentAndCopyPropertiesTakesEverything) {
  Material a(Shader::Find("Standard"));
  a.set_name("shell");
  a.SetColor("_Color", Color::red());
  a.SetFloat("_Cutoff", 0.1f);
  a.EnableKeyword("_ALPHATEST_ON");
  Material b(a);
  EXPECT_EQ(b.name(), "shell");
  EXPECT_NE(b.GetInstanceID(), a.GetInstanceID());
  b.SetColor("_Color", Color::blue());
  EXPECT_EQ(a.color(), Color::red());
  EXPECT_TRUE(b.IsKeywordEnabled("_ALPHATEST_ON"));

  Material c(Shader::Find("Unlit/Color"));
  // Gives c a queue of its own, so the copy can be seen to remove it.
  c.set_renderQueue(2222);
  c.CopyPropertiesFromMaterial(&a);
  EXPECT_EQ(c.shader()->name(), "Unlit/Color");
  EXPECT_EQ(c.color(), Color::red());
  EXPECT_FLOAT_EQ(c.GetFloat("_Cutoff"), 0.1f);
  // Unlit/Color alone would give 2000; 2450 follows from the _ALPHATEST_ON keyword copied from a.
  EXPECT_EQ(c.renderQueue(), 2450);  // the queue came along (unset: from the shader)
  EXPECT_EQ(c.GetPropertyNames(), (std::vector<std::string>{"_Color", "_Cutoff"}));

  Material d(Shader::Find("Standard"));
  // Halfway between a's red (1, 0, 0, 1) and b's blue (0, 0, 1, 1).
  d.Lerp(&a, &b, 0.5f);
  EXPECT_EQ(d.color(), Color(0.5f, 0, 0.5f, 1));
}

TEST_F(MaterialTest, BuiltInProgramsShadeTextureColourVertexColourAndLight) {
  Texture2D* tex = world().CreateAsset<Texture2D>(1, 1);
  tex->SetPixel(0, 0, Color(0.5f, 1.0f, 1.0f, 1.0f));
  Material m(Shader::Find("Standard"));
  m.set_mainTexture(tex);
  m.set_color(Color(1, 0.5f, 1, 1));
  ShaderEnvironment env;
  env.ambient = Vector3(0.25f);
  ShaderLight sun;
  sun.direction = Vector3(0, 0, 1);  // travelling away from a viewer at -z
  sun.color = Vector3(0.5f);
  env.lights.push_back(sun);
  auto pass = m.shader()->Bind(m, env);
  Fragment f;
  // Used at its full length of 2, this normal would double the sun's share and give 1.25 instead
  // of 0.75.
  f.worldNormal = Vector3(0, 0, -2);  // facing the light, not normalised
  f.color = Vector4(1, 1, 0.5f, 1);
  Vector4 out;
  ASSERT_TRUE(pass->Shade(f, out));
  const float half = 128.0f / 255.0f;  // 0.5 as the texture stores it
  // Each channel takes its half from a different source: red from the texture, green from the
  // material colour, blue from the vertex colour. A factor left out therefore shows in one
  // channel. The light is ambient 0.25 plus sun 0.5, or 0.75.
  EXPECT_NEAR(out.x, half * 0.75f, 1e-5f);
  EXPECT_NEAR(out.y, 0.5f * 0.75f, 1e-5f);
  EXPECT_NEAR(out.z, 0.5f * 0.75f, 1e-5f);
  // The normal is turned round for a back face, so it points away from the sun and only the
  // ambient 0.25 remains.
  f.frontFacing = false;  // the back of a two-sided face is lit from behind
  ASSERT_TRUE(pass->Shade(f, out));
  EXPECT_NEAR(out.x, half * 0.25f, 1e-5f);

  Material unlit(Shader::Find("Unlit/Color"));
  unlit.set_color(Color(0.1f, 0.2f, 0.3f, 0.4f));
  // The fragment still has vertex blue 0.5 and the environment its sun, yet the output must equal
  // the material colour exactly.
  ASSERT_TRUE(unlit.shader()->Bind(unlit, env)->Shade(f, out));
  EXPECT_EQ(out, Vector4(0.1f, 0.2f, 0.3f, 0.4f));
}

// Other libraries add their own CPU programs by name.
class MaskShader : public Shader {
 public:
  MaskShader()
      : Shader("Test/Mask", RenderQueue::Geometry + 10, RenderState(),
               {ShaderProperty{"_ShowMask", ShaderPropertyType::Color, Vector4(0, 0, 0, 1), {}}}) {}
  // The tint is copied into the pass here, so Shade needs no property lookup and a later change to
  // the material does not reach a pass already bound.
  std::unique_ptr<ShaderPass> Bind(const Material& m, const ShaderEnvironment&) const override {
    struct Pass : ShaderPass {
      Vector4 tint;
      bool Shade(const Fragment& f, Vector4& out) const override {
        // Returning false discards the fragment and leaves out unwritten.
        if (f.uv0.x > 0.5f) return false;
        out = tint;
        return true;
      }
    };
    auto pass = std::make_unique<Pass>();
    pass->tint = m.GetVector("_ShowMask");
    return pass;
  }
};

TEST_F(MaterialTest, RegisteredProgramsAreFoundAndShade) {
  Shader* s = Shader::Register(std::make_unique<MaskShader>());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Shader::Find("Test/Mask"), s);
  // A second program under a taken name is refused with null and an error, and the first
  // registration stands.
  EXPECT_EQ(Shader::Register(std::make_unique<MaskShader>()), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "'Test/Mask' is empty or taken"));
  Material m(s);
  EXPECT_EQ(m.renderQueue(), 2010);
  EXPECT_TRUE(m.HasProperty("_ShowMask"));
  // The colour has to be set before Bind, which is when the pass reads it.
  m.SetColor("_ShowMask", Color(1, 0, 1, 1));
  auto pass = s->Bind(m, ShaderEnvironment());
  Fragment f;
  Vector4 out;
  EXPECT_TRUE(pass->Shade(f, out));
  EXPECT_EQ(out, Vector4(1, 0, 1, 1));
  // 0.9 is past the program's 0.5 limit, so the same pass now discards the fragment.
  f.uv0.x = 0.9f;
  EXPECT_FALSE(pass->Shade(f, out));
}

}  // namespace
}  // namespace engine
