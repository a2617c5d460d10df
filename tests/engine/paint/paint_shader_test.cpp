/*
 * Checks the colours the paint shader gives by binding a material on the CPU and shading one
 * fragment, without drawing a scene. The fragment faces a single white light with no ambient, so
 * the result is the surface colour itself unless a normal map tilts the surface. One test runs
 * through combinations of paint, mask and mask tint; the other compares a flat and a leaning
 * normal map.
 */
#include "engine/paint/paint_shader.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/data/material.h"
#include "engine/data/shader.h"
#include "engine/data/texture2d.h"
#include "paint_fixture.h"

namespace paint_tests {
namespace {

using engine::Color;
using engine::Vector4;

class PaintShaderTest : public PaintTest {
 protected:
  // With the same colour in all four texels, the sample doesn't depend on the texture coordinate
  // or the filtering.
  engine::Texture2D* Solid(Color32 c) {
    auto* t = world().CreateAsset<engine::Texture2D>(2, 2);
    t->SetPixels32(std::vector<Color32>(4, c));
    return t;
  }
  Vector4 Shade(const engine::Material& m, const Vector3& lightDirection = Vector3(0, 0, 1)) {
    engine::ShaderEnvironment env;
    env.ambient = Vector3(0.0f);
    env.lights.push_back(engine::ShaderLight{engine::ShaderLightType::Directional, Vector3(0.0f), lightDirection,
                                             Vector3(1.0f)});
    auto pass = m.shader()->Bind(m, env);
    engine::Fragment f;
    // The light travels along +z and the normal points along -z, so the light's cosine is 1.
    f.worldNormal = Vector3(0, 0, -1);  // facing the light
    f.uv0 = Vector2(0.5f, 0.5f);
    Vector4 out;
    EXPECT_TRUE(pass->Shade(f, out));
    return out;
  }
};

TEST_F(PaintShaderTest, PaintShowsOverTheBaseWhereTheMaskAllowsAndTheMaskCanBeTinted) {
  engine::Material m(engine::Shader::Find(engine::kPaintShaderName));
  m.SetColor("_Color", Color(0.8f, 0.6f, 0.4f, 1.0f));
  struct Case {
    const char* what;
    Color32 paint;
    Color32 mask;
    Color showMask;
    Vector3 expected;
  };
  // An alpha of 0 switches the mask tint off.
  const Color hidden(1, 1, 1, 0);
  // Alpha decides in both textures: white paint with alpha 0 leaves the base as it is. Half
  // painted blends by 128/255, about 0.5, so blue is 0.4 * 0.5 + 1 * 0.5 = 0.7. A shown mask
  // multiplies the base where the mask is set: 0.8 * 0.5 = 0.4.
  const Case cases[] = {
      {"unpainted", Color32(255, 255, 255, 0), Color32(255, 255, 255, 255), hidden, {0.8f, 0.6f, 0.4f}},
      {"painted", Color32(0, 0, 255, 255), Color32(255, 255, 255, 255), hidden, {0.0f, 0.0f, 1.0f}},
      {"painted outside the mask", Color32(0, 0, 255, 255), Color32(255, 255, 255, 0), hidden, {0.8f, 0.6f, 0.4f}},
      {"half painted", Color32(0, 0, 255, 128), Color32(255, 255, 255, 255), hidden, {0.4f, 0.3f, 0.7f}},
      {"mask shown", Color32(255, 255, 255, 0), Color32(255, 255, 255, 255), Color(0.5f, 0.5f, 0.5f, 1), {0.4f, 0.3f, 0.2f}},
      {"mask shown off the mask", Color32(255, 255, 255, 0), Color32(255, 255, 255, 0), Color(0.5f, 0.5f, 0.5f, 1),
       {0.8f, 0.6f, 0.4f}},
  };
  for (const Case& c : cases) {
    m.SetTexture("_Paint", Solid(c.paint));
    m.SetTexture("_Mask", Solid(c.mask));
    m.SetColor("_ShowMask", c.showMask);
    const Vector4 out = Shade(m);
    EXPECT_NEAR(out.x, c.expected.x, 0.01f) << c.what;
    EXPECT_NEAR(out.y, c.expected.y, 0.01f) << c.what;
    EXPECT_NEAR(out.z, c.expected.z, 0.01f) << c.what;
  }
}

TEST_F(PaintShaderTest, APaintedNormalMapBendsTheLighting) {
  engine::Material m(engine::Shader::Find(engine::kPaintShaderName));
  const float flat = Shade(m).x;
  EXPECT_NEAR(flat, 1.0f, 1e-4f);
  // A byte can't hold zero exactly: 128 / 127.5 - 1 is about 0.004, hence the looser tolerance
  // than for no map at all.
  m.SetTexture("_BumpMap", Solid(Color32(128, 128, 255, 255)));
  EXPECT_NEAR(Shade(m).x, flat, 0.01f);
  // Leaning 45 degrees: the light straight on now falls at an angle.
  m.SetTexture("_BumpMap", Solid(Color32(218, 128, 218, 255)));
  // 218 / 127.5 - 1 is about 0.71 in both x and z, and the cosine of 45 degrees is 0.707.
  EXPECT_NEAR(Shade(m).x, 0.707f, 0.03f);
}

}  // namespace
}  // namespace paint_tests
