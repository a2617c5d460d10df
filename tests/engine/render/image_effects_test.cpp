#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/depth_of_field.h"
#include "engine/render/image_effect.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

class ImageEffects : public RenderTest {
 protected:
  // A perspective camera at the origin looking along +z, and two striped
  // walls: a near one on the left half at z = 5, a far one on the right at z = 40.
  Camera* Scene() {
    GameObject* go = GameObject::Create("Main Camera");
    go->set_tag("MainCamera");
    Camera* cam = go->AddComponent<Camera>();
    cam->set_clearFlags(CameraClearFlags::SolidColor);
    cam->set_backgroundColor(Color(0, 0, 0, 1));
    Texture2D* stripes = world().CreateAsset<Texture2D>(16, 1);
    for (int x = 0; x < 16; ++x) stripes->SetPixel(x, 0, x % 2 ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1));
    stripes->set_filterMode(FilterMode::Point);
    stripes->Apply();
    auto wall = [&](float x0, float x1, float z) {
      Material* m = world().CreateAsset<Material>(Shader::Find("Unlit/Texture"));
      m->set_mainTexture(stripes);
      Draw(Quad(x0, -z, x1, z, z), m);
    };
    wall(-5.0f, 0.0f, 5.0f);
    wall(0.0f, 40.0f, 40.0f);
    return cam;
  }
  // How much neighbouring pixels differ along a row: stripes score high,
  // a blur low.
  static int Contrast(const std::vector<Color32>& px, int x0, int x1, int y) {
    int sum = 0;
    for (int x = x0; x < x1; ++x) sum += std::abs(px[y * 64 + x].r - px[y * 64 + x + 1].r);
    return sum;
  }
};

TEST_F(ImageEffects, CameraKeepsItsDepthInWorldUnits) {
  Camera* cam = Scene();
  cam->set_depthTextureMode(DepthTextureMode::Depth);
  Step();
  const std::vector<float>& depth = ImageEffect::LastDepth(cam);
  ASSERT_EQ(depth.size(), 64u * 64u);
  EXPECT_NEAR(depth[32 * 64 + 10], 5.0f, 0.01f);
  EXPECT_NEAR(depth[32 * 64 + 50], 40.0f, 0.1f);
}

TEST_F(ImageEffects, DepthOfFieldKeepsTheFocusPlaneSharpAndBlursTheRest) {
  Camera* cam = Scene();
  Step();
  const std::vector<Color32> sharp = ScreenCopy();
  auto* dof = cam->gameObject()->AddComponent<DepthOfField>();
  dof->focusDistance = 5.0f;
  dof->aperture = 1.4f;
  dof->focalLength = 200.0f;  // a long lens: a few pixels of blur even on this small screen
  Step();
  std::vector<Color32> focusNear = ScreenCopy();
  // The near wall, in focus, is untouched pixel for pixel.
  for (int y = 8; y < 56; ++y)
    for (int x = 2; x < 28; ++x) ASSERT_EQ(focusNear[y * 64 + x], sharp[y * 64 + x]) << x << ", " << y;
  EXPECT_LT(Contrast(focusNear, 36, 62, 32), Contrast(sharp, 36, 62, 32) / 2) << "the far wall is blurred";
  // Focus on the far wall: the other way round.
  dof->focusDistance = 40.0f;
  Step();
  std::vector<Color32> focusFar = ScreenCopy();
  for (int x = 36; x < 62; ++x) EXPECT_EQ(focusFar[32 * 64 + x], sharp[32 * 64 + x]);
  EXPECT_LT(Contrast(focusFar, 2, 28, 32), Contrast(sharp, 2, 28, 32) / 2);
  // Switched off: no effect.
  dof->set_enabled(false);
  Step();
  EXPECT_EQ(ScreenCopy(), sharp);
  // A focus inside the focal length can't be focused: logged once, no blur.
  dof->set_enabled(true);
  dof->focusDistance = 0.01f;
  Step(2);
  EXPECT_EQ(ScreenCopy(), sharp);
  EXPECT_EQ(Count(LogLevel::Error), 1);
}

TEST_F(ImageEffects, BlurGrowsWithApertureAndDistanceFromFocus) {
  DepthOfField* dof = GameObject::Create("c")->AddComponent<DepthOfField>();
  dof->focusDistance = 10.0f;
  dof->maxBlurRadius = 1000.0f;
  EXPECT_EQ(dof->BlurRadius(10.0f, 1000), 0.0f);
  EXPECT_GT(dof->BlurRadius(20.0f, 1000), dof->BlurRadius(15.0f, 1000));
  dof->aperture = 2.8f;
  const float wide = dof->BlurRadius(20.0f, 1000);
  dof->aperture = 5.6f;
  EXPECT_NEAR(dof->BlurRadius(20.0f, 1000), wide / 2.0f, 1e-3f);
  dof->maxBlurRadius = 3.0f;
  dof->focalLength = 200.0f;
  EXPECT_EQ(dof->BlurRadius(1000.0f, 1000), 3.0f);
  GameObject* target = GameObject::Create("t");
  target->transform()->set_position(Vector3(0, 3, 7));
  dof->focusTarget = target->transform();
  Camera* cam = dof->gameObject()->AddComponent<Camera>();
  EXPECT_NEAR(dof->CurrentFocusDistance(*cam), 7.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
