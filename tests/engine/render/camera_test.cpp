/*
 * Checks the camera's conversions between world, view, viewport and screen, its pixel rectangle,
 * the choice of the main camera and the refusal of bad clip planes. Most tests place a camera by
 * position and Euler angles and compare numbers without running a frame; the last one also draws.
 * Screen points have their origin at the lower left and carry the distance ahead of the camera in
 * z, which is what lets them be turned back into world points. Tests that don't set a resolution
 * rely on the fixture's 64 x 64 screen.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/mathf.h"
#include "engine/core/math/quaternion.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing_render::RenderTest;

class CameraTest : public RenderTest {
 protected:
  // The angles are in degrees. The object's name, Cam, turns up in the error texts that a later
  // test looks for.
  Camera* MakeCamera(const Vector3& position, const Vector3& euler) {
    GameObject* go = GameObject::Create("Cam");
    go->transform()->set_position(position);
    go->transform()->set_eulerAngles(euler);
    return go->AddComponent<Camera>();
  }
};

// The tolerance is absolute and holds for each component on its own, not for the distance between
// the points.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(CameraTest, ViewSpaceLooksDownMinusZAndPlusXIsOnTheRight) {
  Screen::SetResolution(1125, 2436);
  Camera* cam = MakeCamera(Vector3(1, 2, 3), Vector3(0));
  // The point lies 8 - 3 = 5 units ahead of the camera, which view space writes as z = -5.
  Vector4 view = cam->worldToCameraMatrix() * Vector4(1, 2, 8, 1);
  ExpectNear(Vector3(view), Vector3(0, 0, -5), 1e-5f, "view");
  Vector4 clip = cam->projectionMatrix() * view;
  EXPECT_NEAR(clip.w, 5.0f, 1e-5f);  // w = -z_view
  ExpectNear(cam->WorldToViewportPoint(Vector3(1, 2, 8)), Vector3(0.5f, 0.5f, 5.0f), 1e-5f, "centre");
  EXPECT_GT(cam->WorldToScreenPoint(Vector3(2, 2, 8)).x, 1125.0f / 2.0f);
  EXPECT_GT(cam->WorldToScreenPoint(Vector3(1, 3, 8)).y, 2436.0f / 2.0f);
  EXPECT_NEAR(cam->aspect(), 1125.0f / 2436.0f, 1e-6f);

  // The lower left pixel corner at depth d lies on the frustum's edge.
  float d = 4.0f;
  // 60 degrees is the full vertical angle, so half of it gives the half height: 4 * tan(30) =
  // 2.309. Times the aspect of 0.4618 the half width is 1.067, which puts the corner near (-0.067,
  // -0.309, 7).
  float halfHeight = d * std::tan(60.0f * 0.5f * Mathf::Deg2Rad);
  ExpectNear(cam->ScreenToWorldPoint(Vector3(0, 0, d)),
             Vector3(1 - halfHeight * cam->aspect(), 2 - halfHeight, 3 + d), 1e-4f, "corner");

  // Turned a quarter about y the camera looks along +x with -z on its right.
  Camera* turned = MakeCamera(Vector3(0), Vector3(0, 90, 0));
  ExpectNear(turned->WorldToViewportPoint(Vector3(5, 0, 0)), Vector3(0.5f, 0.5f, 5.0f), 1e-5f, "turned");
  EXPECT_GT(turned->WorldToViewportPoint(Vector3(5, 0, -1)).x, 0.5f);
}

// Takes points through each conversion and back, for cameras that differ in rotation, viewport,
// projection and target. The tolerances grow with depth, as float error does: 2e-4 * (1 + z)
// allows 0.0003 at z 0.5 and about 0.012 at z 60.
TEST_F(CameraTest, WorldScreenWorldAndViewportRayRoundTrips) {
  Screen::SetResolution(1125, 2436);
  RenderTexture* target = world().CreateAsset<RenderTexture>(200, 100, 16);
  struct Setup {
    const char* name;
    Vector3 position, euler;
    bool ortho;
    Rect rect;
    bool toTexture;
    float fov;
  } setups[] = {
      {"default", Vector3(0), Vector3(0), false, Rect(0, 0, 1, 1), false, 60.0f},
      {"turned", Vector3(3, -2, 5), Vector3(20, 30, 10), false, Rect(0, 0, 1, 1), false, 40.0f},
      {"viewport", Vector3(0, 1, -4), Vector3(-10, 0, 0), false, Rect(0.25f, 0.1f, 0.5f, 0.6f), false, 75.0f},
      {"texture", Vector3(1, 1, 1), Vector3(0, -45, 0), false, Rect(0, 0, 1, 1), true, 60.0f},
      {"ortho", Vector3(0, 0, -3), Vector3(0, 0, 30), true, Rect(0.1f, 0.2f, 0.8f, 0.7f), false, 60.0f},
  };
  // Given in the camera's own space, so z is the depth expected back. Some lie outside the view:
  // at z 0.5 a 60 degree camera sees 0.289 up, less than the last-but-one point's 0.3, so the
  // conversions must not clamp.
  const Vector3 localPoints[] = {{0, 0, 5}, {1.5f, -2, 7}, {-3, 1, 20}, {0.2f, 0.3f, 0.5f}, {4, 4, 60}};
  for (const Setup& s : setups) {
    Camera* cam = MakeCamera(s.position, s.euler);
    cam->set_orthographic(s.ortho);
    cam->set_orthographicSize(6.0f);
    cam->set_rect(s.rect);
    cam->set_fieldOfView(s.fov);
    // Pixels are now those of the 200 x 100 texture, so the aspect is 2 whatever the screen's
    // size.
    if (s.toTexture) cam->set_targetTexture(target);
    for (const Vector3& lp : localPoints) {
      Vector3 p = cam->transform()->TransformPoint(lp);
      std::string what = std::string(s.name) + " point z " + std::to_string(lp.z);
      Vector3 screen = cam->WorldToScreenPoint(p);
      EXPECT_NEAR(screen.z, lp.z, 1e-3f * lp.z) << what;
      ExpectNear(cam->ScreenToWorldPoint(screen), p, 2e-4f * (1 + lp.z), what);
      Vector3 vp = cam->WorldToViewportPoint(p);
      ExpectNear(cam->ViewportToWorldPoint(vp), p, 2e-4f * (1 + lp.z), what);
      ExpectNear(cam->ScreenToViewportPoint(screen), vp, 1e-4f, what);
      Ray ray = cam->ViewportPointToRay(vp);
      // The ray starts on the near plane and passes through the point.
      EXPECT_NEAR(cam->WorldToViewportPoint(ray.origin).z, cam->nearClipPlane(), 1e-4f) << what;
      Vector3 toPoint = p - ray.origin;
      // The length of toPoint along the ray; what is left after taking it away is the point's
      // distance from the ray. This needs a direction of length 1. The nearest point, at depth
      // 0.5, is still beyond the near plane at 0.3, so the length is positive.
      float along = glm::dot(toPoint, ray.direction);
      EXPECT_GT(along, 0.0f) << what;
      EXPECT_LT(Vec3::Magnitude(toPoint - ray.direction * along), 2e-4f * (1 + lp.z)) << what;
      Ray fromScreen = cam->ScreenPointToRay(screen);
      ExpectNear(fromScreen.direction, ray.direction, 1e-4f, what);
    }
  }
}

TEST_F(CameraTest, PixelRectFollowsTheTargetAndRoundsToWholePixels) {
  Camera* cam = MakeCamera(Vector3(0), Vector3(0));
  cam->set_rect(Rect(0.25f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(cam->pixelRect(), Rect(16, 32, 32, 32));
  EXPECT_EQ(cam->pixelWidth(), 32);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
  // Across, -1..2 is cut to 0..1, the full 64 pixels. Upwards, 0.9..3.9 is cut to 0.9..1, or
  // 57.6..64, and the lower edge rounds to 58, which leaves 6 rows.
  cam->set_rect(Rect(-1, 0.9f, 3, 3));  // clamped to the target
  EXPECT_EQ(cam->pixelRect(), Rect(0, 58, 64, 6));
  RenderTexture* rt = world().CreateAsset<RenderTexture>(10, 30, 0);
  cam->set_targetTexture(rt);
  cam->set_rect(Rect(0, 0, 1, 1));
  EXPECT_EQ(cam->pixelHeight(), 30);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f / 3.0f);
  // A set aspect overrides the target's shape until ResetAspect brings back 10 / 30.
  cam->set_aspect(2.0f);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  cam->ResetAspect();
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f / 3.0f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraAndAllCamerasGoByDepth) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera(Vector3(0), Vector3(0));
  untagged->set_depth(5);
  // Made before the expected camera, so a search that took the first tagged camera without looking
  // at enabled would return this one.
  Camera* disabled = MakeCamera(Vector3(0), Vector3(0));
  disabled->gameObject()->set_tag("MainCamera");
  disabled->set_enabled(false);
  Camera* main = MakeCamera(Vector3(0), Vector3(0));
  main->gameObject()->set_tag("MainCamera");
  main->set_depth(-1);
  Camera* inactive = MakeCamera(Vector3(0), Vector3(0));
  inactive->gameObject()->set_tag("MainCamera");
  inactive->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), main);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{main, untagged}));
  EXPECT_EQ(Camera::allCamerasCount(), 2);
  // Takes effect at once, without a frame in between. The disabled and the inactive camera still
  // have the tag, yet neither takes over.
  Object::DestroyImmediate(main->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, NearAtOrBeyondFarIsRefusedAndABadFileValueRendersNothing) {
  Camera* cam = MakeCamera(Vector3(0), Vector3(0));
  // Equal to the default far plane of 1000, which is already too much. This and the three calls
  // after it each log one error and leave the old value.
  cam->set_nearClipPlane(1000.0f);
  EXPECT_TRUE(Logged(LogLevel::Error, "Camera 'Cam': nearClipPlane 1000"));
  cam->set_farClipPlane(0.1f);
  cam->set_nearClipPlane(-1.0f);
  cam->set_fieldOfView(180.0f);
  EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.3f);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 1000.0f);
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 60.0f);
  EXPECT_EQ(Count(LogLevel::Error), 4);

  // As a scene file could set it: near beyond far.
  void* owner = FieldsOwnerOf(cam);
  // Writing through the field goes round the check in set_nearClipPlane, so the bad value stays
  // and has to be caught when the camera renders.
  const FieldInfo* nearField = Camera::StaticFields().Find("nearClipPlane", &owner);
  ASSERT_NE(nearField, nullptr);
  *static_cast<float*>(nearField->Get(owner)) = 5000.0f;
  EXPECT_FALSE(cam->HasValidProjection());
  Draw(Cube(), Unlit(Color::red()));
  // Three frames raise the error count by one, from 4 to 5.
  Step(3);
  EXPECT_EQ(Count(LogLevel::Error), 5);  // logged once, not every frame
  EXPECT_TRUE(Logged(LogLevel::Error, "can't render with nearClipPlane 5000"));
  EXPECT_EQ(ScreenPixel(32, 32), Color32(0, 0, 0, 255));
}

}  // namespace
}  // namespace engine
