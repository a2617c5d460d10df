/*
 * Draws simple shapes with the game's own shaders and the mesh outline, then reads single pixels
 * to see which surface won and how colours were mixed. Each test builds materials and objects,
 * calls Step to render a frame, and after changing a property steps again before it reads. Except
 * where a test switches to perspective, one world unit covers one pixel and the origin falls near
 * pixel (31, 31), so a quad's coordinates tell which pixels it fills.
 */
#include <gtest/gtest.h>

#include "engine/core/math/quaternion.h"
#include "engine/render/game_shaders.h"
#include "engine/render/mesh_outline.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

class GameShaders : public RenderTest {
 protected:
  // The base fixture goes first because the rest works in its world, and the shaders are
  // registered before any test looks one up by name.
  void SetUp() override {
    RenderTest::SetUp();
    RegisterGameShaders();
    PixelCamera();
  }
  Material* Make(const char* shader) { return world().CreateAsset<Material>(Shader::Find(shader)); }
  // With one colour all over, the sampled value doesn't depend on the texture coordinates, so the
  // expected pixels can be worked out by hand.
  Texture2D* Solid(Color c, int w = 4, int h = 4) {
    Texture2D* t = world().CreateAsset<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
    t->Apply();
    return t;
  }
};

TEST_F(GameShaders, OutlineFactorColoursTheSurfaceTurnedAwayWithinItsReach) {
  Material* m = Make("Custom/Paintable");
  ASSERT_TRUE(m->HasProperty("_OutlineFactor"));
  m->SetColor("_Color", Color(1, 0, 0, 1));
  m->SetColor("_OutlineColor", Color(0, 1, 0, 1));
  RenderSettings::set_ambientLight(Color(1, 1, 1, 1));
  Camera* cam = Camera::allCameras().front();
  // In perspective the direction to the viewer changes across the picture, so the pixels to read
  // come from WorldToScreenPoint.
  cam->set_orthographic(false);
  cam->transform()->set_position(Vector3(0, 0, -40));
  // A quad facing the camera and one turned 75 degrees away (|n.v| ~ 0.26).
  Draw(Quad(-14, -4, -2, 4), m);
  MeshRenderer* turned = Draw(Quad(-6, -4, 6, 4), m);
  turned->transform()->set_position(Vector3(8, 0, 0));
  turned->transform()->set_rotation(Quat::Euler(0, 75 + 11, 0));  // 11 degrees is the view's slant there
  const Vector3 a = cam->WorldToScreenPoint(Vector3(-8, 0, 0));
  const Vector3 b = cam->WorldToScreenPoint(Vector3(8, 0, 0));
  struct Case {
    float factor;
    bool facingOutlined, turnedOutlined;
  };
  // The results fit a comparison of the factor's size with |n.v|, about 0.98 for the facing quad
  // and 0.26 for the turned one: 0 reaches neither, 0.54 just the turned one, and 1 both.
  for (const Case& c : {Case{0.0f, false, false}, Case{-0.54f, false, true}, Case{1.0f, true, true}}) {
    SCOPED_TRACE(c.factor);
    m->SetFloat("_OutlineFactor", c.factor);
    Step();
    Color32 pa = ScreenPixel(static_cast<int>(a.x), static_cast<int>(a.y));
    Color32 pb = ScreenPixel(static_cast<int>(b.x), static_cast<int>(b.y));
    // The surface is pure red and the outline pure green, so a sum of 255 means one of them was
    // drawn at full strength and not the black background.
    EXPECT_EQ(pa.r + pa.g, 255);  // drawn either way
    EXPECT_EQ(pb.r + pb.g, 255);
    EXPECT_EQ(pa.g == 255, c.facingOutlined);
    EXPECT_EQ(pb.g == 255, c.turnedOutlined);
  }
}

TEST_F(GameShaders, PaintLayerAndSecondMatCapBlendIn) {
  Material* m = Make("Custom/MatCap");
  ASSERT_TRUE(m->HasProperty("_MatCap2Factor"));
  ASSERT_FALSE(m->HasProperty("_Glossiness")) << "the polish step picks the matcap branch";
  m->SetTexture("_MatCap", Solid(Color(1, 1, 1, 1)));
  m->SetTexture("_MatCap2", Solid(Color(0, 0, 1, 1)));
  Draw(Quad(-10, -10, 10, 10), m);
  m->SetFloat("_MatCap2Factor", 0.0f);
  Step();
  EXPECT_EQ(ScreenPixel(31, 31).r, 255);
  // Halfway from white to blue: red falls to 0.5 * 255, about 128, while blue is 1 in both and
  // stays 255.
  m->SetFloat("_MatCap2Factor", 0.5f);
  Step();
  EXPECT_NEAR(ScreenPixel(31, 31).r, 128, 1);
  EXPECT_EQ(ScreenPixel(31, 31).b, 255);
  // Paint over the base by its alpha.
  m->SetFloat("_MatCap2Factor", 0.0f);
  // The second matcap is off again, so half green over white gives red 128 and leaves green at
  // 255.
  m->SetTexture("_Paint", Solid(Color(0, 1, 0, 0.5f)));
  Step();
  EXPECT_NEAR(ScreenPixel(31, 31).r, 128, 1);
  EXPECT_NEAR(ScreenPixel(31, 31).g, 255, 1);
}

TEST_F(GameShaders, MaskCutoutDrawsOnlyWhereTheMaskReachesTheCutoff) {
  Material* m = Make("Custom/MaskCutout");
  Texture2D* mask = world().CreateAsset<Texture2D>(2, 1);
  mask->SetPixel(0, 0, Color(1, 1, 1, 1));
  mask->SetPixel(1, 0, Color(0.2f, 0.2f, 0.2f, 1));
  // Point sampling keeps two flat halves, 1.0 on the left and 0.2 on the right, with no ramp
  // between them. A cutoff of 0.5 drops the right half and 0.1 lets it through.
  mask->set_filterMode(FilterMode::Point);
  mask->Apply();
  m->SetTexture("_MainTex", mask);
  m->SetColor("_Color", Color(1, 1, 0, 1));
  m->SetFloat("_Cutoff", 0.5f);
  Draw(Quad(-20, -10, 20, 10), m);
  Step();
  EXPECT_EQ(ScreenPixel(31 - 10, 31), Color32(255, 255, 0, 255));
  EXPECT_EQ(ScreenPixel(31 + 10, 31).r, 0);
  m->SetFloat("_Cutoff", 0.1f);
  Step();
  EXPECT_EQ(ScreenPixel(31 + 10, 31).r, 255);
}

TEST_F(GameShaders, DepthOnlyHidesWhatLiesBehindAndKeepsTheColour) {
  Draw(Quad(-20, -20, 20, 20, 5.0f), Unlit(Color(1, 0, 0, 1)));
  // Added after the red quad but nearer to the camera. The hole appears only if its depth is
  // written before the red is drawn, so the result depends on the shader's place in the render
  // order and not on the order of these calls.
  Draw(Quad(-5, -5, 5, 5, 0.0f), Make("Custom/DepthOnly"));
  Step();
  EXPECT_EQ(ScreenPixel(31, 31), Color32(0, 0, 0, 255)) << "the background shows through the hole";
  EXPECT_EQ(ScreenPixel(31 + 10, 31).r, 255);
}

TEST_F(GameShaders, MeshOutlineRingsTheObjectAtItsWidthAndSwitchesOff) {
  GameObject* item = Draw(Cube(20.0f), Unlit(Color(1, 0, 0, 1)), "Item")->gameObject();
  item->transform()->set_position(Vector3(0, 0, 20));
  auto* outline = item->AddComponent<MeshOutline>();
  outline->set_outlineColor(Color(0, 1, 0, 1));
  // The cube reaches 10 pixels from the centre, so a ring of 3 covers about 10 to 13: the reads at
  // 11 and 13 are green and the one at 16 is past it.
  outline->set_outlineWidth(3.0f);
  Step();
  EXPECT_EQ(ScreenPixel(31, 31).r, 255) << "the item stays on top";
  EXPECT_EQ(ScreenPixel(31 + 11, 31).g, 255) << "just outside the edge";
  EXPECT_EQ(ScreenPixel(31 + 13, 31).g, 255);
  EXPECT_EQ(ScreenPixel(31 + 16, 31).g, 0) << "no wider than set";
  outline->set_enabled(false);
  Step();
  EXPECT_EQ(ScreenPixel(31 + 11, 31).g, 0);
  // Enabled again first, so that the missing ring below is due to the zero width alone.
  outline->set_enabled(true);
  outline->set_outlineWidth(0.0f);
  Step();
  EXPECT_EQ(ScreenPixel(31 + 11, 31).g, 0);
}

}  // namespace
}  // namespace engine
