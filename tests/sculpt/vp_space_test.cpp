/*
 * Projects world points into VP space and compares the results with hand trigonometry and with the
 * engine camera's own projection. The path is the same throughout: place a camera, set the screen
 * resolution, build a matrix with ComputeWorldToVPMatrix, then pass points and matrix to
 * FastToViewport. The resolution has to come before the matrix, because the screen's shape goes
 * into its x scale.
 */
#include "sculpt/vp_space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math/math.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "testing/test_world.h"

namespace {

using engine::Camera;
using engine::Screen;
using engine::Vector2;
using engine::Vector3;

struct PhoneShape {
  int width, height;
  const char* name;
};

// The reference shape first, then 16:9, 19.5:9 and a 1440 x 2560 phone.
constexpr PhoneShape kPhoneShapes[] = {
    {1125, 2436, "1125x2436"}, {1080, 1920, "1080x1920"}, {1080, 2340, "1080x2340"}, {1440, 2560, "1440x2560"}};

// The camera is made on request and not in SetUp, because the last test needs a world without one.
class VPSpaceTest : public testing_support::TestWorld {
 protected:
  // A main camera away from the origin, turned, with a 50 degree field of view.
  Camera* MainCamera() {
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    // The tag is what makes this the main camera. The test that passes a null camera depends on
    // it.
    go->set_tag("MainCamera");
    go->transform()->SetPositionAndRotation(Vector3(1.0f, 2.0f, -3.0f), engine::Quat::Euler(10.0f, 30.0f, 5.0f));
    Camera* cam = go->AddComponent<Camera>();
    cam->set_fieldOfView(50.0f);
    return cam;
  }
};

void ExpectNear(const Vector2& a, const Vector2& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(VPSpaceTest, SamePointSameVPOnEveryPhoneShape) {
  Camera* cam = MainCamera();
  engine::Transform* t = cam->transform();
  // A point straight ahead of the camera has to land on (0, 0) whatever the camera's position,
  // rotation or screen shape.
  const Vector3 onAxis = t->TransformPoint(Vector3(0.0f, 0.0f, 7.0f));
  const Vector3 local(0.4f, -0.9f, 4.0f);
  const Vector3 offAxis = t->TransformPoint(local);
  // In VP space x is measured in the reference screen's half height over its
  // shape, whatever the real screen: independent of the shape.
  const float tanHalf = std::tan(glm::radians(25.0f));
  // With tan 25° = 0.4663 the half height at depth 4 is 1.8652. So y = -0.9 / 1.8652 = -0.4825 and
  // x = 0.4 / 1.8652 * 2.1653 = 0.4644.
  const Vector2 expected(local.x / (local.z * tanHalf) * (2436.0f / 1125.0f), local.y / (local.z * tanHalf));

  for (const PhoneShape& shape : kPhoneShapes) {
    ASSERT_TRUE(Screen::SetResolution(shape.width, shape.height));
    // Built anew for each shape. A matrix kept from the previous resolution would carry the wrong
    // x scale.
    const engine::Matrix4x4 vp = VPSpace::ComputeWorldToVPMatrix(cam);
    ExpectNear(VPSpace::FastToViewport(onAxis, vp), Vector2(0.0f), 1e-5f, shape.name + std::string(" on axis"));
    const Vector2 p = VPSpace::FastToViewport(offAxis, vp);
    ExpectNear(p, expected, 1e-4f, shape.name + std::string(" off axis"));

    // y is the camera's normalised device y; x is its device x times r.
    const Vector3 viewport = cam->WorldToViewportPoint(offAxis);
    // On 1080x1920 the screen's ratio is 1.7778, so r = 2.1653 / 1.7778 = 1.218. On the reference
    // shape r is 1.
    const float r = (2436.0f / 1125.0f) / (static_cast<float>(shape.height) / static_cast<float>(shape.width));
    EXPECT_NEAR(p.y, viewport.y * 2.0f - 1.0f, 1e-4f) << shape.name;
    EXPECT_NEAR(p.x, (viewport.x * 2.0f - 1.0f) * r, 1e-4f) << shape.name;
    EXPECT_NEAR(VPSpace::AspectFactor(), r, 1e-6f) << shape.name;
  }
}

TEST_F(VPSpaceTest, OnTheReferenceScreenVPIsTheDeviceSpace) {
  Camera* cam = MainCamera();
  ASSERT_TRUE(Screen::SetResolution(1125, 2436));
  EXPECT_FLOAT_EQ(VPSpace::AspectFactor(), 1.0f);
  const engine::Matrix4x4 vp = VPSpace::ComputeWorldToVPMatrix(cam);
  for (const Vector3& local : {Vector3(0.3f, 0.2f, 2.0f), Vector3(-1.0f, 2.5f, 9.0f), Vector3(0.0f, -0.1f, 0.5f)}) {
    const Vector3 world = cam->transform()->TransformPoint(local);
    const Vector3 viewport = cam->WorldToViewportPoint(world);
    // With a factor of 1, only the move from the viewport's 0..1 range to -1..1 separates the two
    // results.
    ExpectNear(VPSpace::FastToViewport(world, vp), Vector2(viewport) * 2.0f - Vector2(1.0f), 1e-5f, "device space");
  }
}

TEST_F(VPSpaceTest, DepthFormGivesTheNegativeForwardDistanceAsW) {
  Camera* cam = MainCamera();
  const engine::Matrix4x4 vp = VPSpace::ComputeWorldToVPMatrix(cam);
  const Vector3 front = cam->transform()->TransformPoint(Vector3(0.5f, 0.25f, 6.0f));
  float w = 0.0f;
  const Vector3 withDepth = VPSpace::FastToViewport(front, vp, w);
  // The sign follows view space, where the camera looks along negative z: 6 units ahead gives -6.
  EXPECT_NEAR(w, -6.0f, 1e-4f);
  ExpectNear(Vector2(withDepth), VPSpace::FastToViewport(front, vp), 1e-6f, "both forms agree");

  // Behind the camera the point comes out mirrored, with a positive w.
  const Vector3 behind = cam->transform()->TransformPoint(Vector3(0.5f, 0.25f, -6.0f));
  VPSpace::FastToViewport(behind, vp, w);
  EXPECT_NEAR(w, 6.0f, 1e-4f);
  // Both points share the same sideways offset and differ in the sign of the divisor, so x and y
  // swap sign and keep their size.
  ExpectNear(VPSpace::FastToViewport(behind, vp), -VPSpace::FastToViewport(front, vp), 1e-5f, "mirrored");
}

// VP -> viewport -> world at the point's depth gives the point back, and the
// ray through the matching screen point passes through it, on every shape.
TEST_F(VPSpaceTest, RoundTripsThroughTheCameraOnEveryPhoneShape) {
  Camera* cam = MainCamera();
  const Vector3 world = cam->transform()->TransformPoint(Vector3(-0.7f, 1.1f, 5.0f));
  for (const PhoneShape& shape : kPhoneShapes) {
    ASSERT_TRUE(Screen::SetResolution(shape.width, shape.height));
    float w = 0.0f;
    const Vector3 p = VPSpace::FastToViewport(world, VPSpace::ComputeWorldToVPMatrix(cam), w);
    // Undoes the VP mapping: dividing by the aspect factor gives device x again, and * 0.5 + 0.5
    // takes -1..1 to 0..1. The depth is -w because the camera expects a positive distance ahead,
    // here 5.
    const Vector3 viewport(p.x / VPSpace::AspectFactor() * 0.5f + 0.5f, p.y * 0.5f + 0.5f, -w);
    ExpectNear(cam->ViewportToWorldPoint(viewport), world, 1e-3f, shape.name + std::string(" viewport to world"));

    const Vector3 screen = cam->ViewportToScreenPoint(viewport);
    ExpectNear(cam->ScreenToWorldPoint(screen), world, 1e-3f, shape.name + std::string(" screen to world"));
    // This tolerance is in pixels, with coordinates that can run into the thousands, so it is
    // wider than the ones in world units.
    ExpectNear(cam->WorldToScreenPoint(world), screen, 2e-2f, shape.name + std::string(" world to screen"));
    const engine::Ray ray = cam->ScreenPointToRay(screen);
    const Vector3 toPoint = world - ray.origin;
    // Takes away the part of toPoint that runs along the ray, which leaves its perpendicular
    // distance from the ray. The formula needs a direction of unit length.
    const Vector3 off = toPoint - ray.direction * glm::dot(toPoint, ray.direction);
    EXPECT_LT(glm::length(off), 1e-3f) << shape.name << " ray misses the point";
  }
}

TEST_F(VPSpaceTest, RatioVectorDividesInFloatingPoint) {
  EXPECT_FLOAT_EQ(VPSpace::GetRatioVec().x, 1.0f);
  // 2436 / 1125 in integers would give 2.
  EXPECT_NEAR(VPSpace::GetRatioVec().y, 2.1653333f, 1e-6f);
}

TEST_F(VPSpaceTest, NoCameraMeansTheMainCamera) {
  Camera* cam = MainCamera();
  engine::GameObject::Create("Other")->AddComponent<Camera>();  // untagged: not the main camera
  ASSERT_TRUE(Screen::SetResolution(1080, 1920));
  // Exact equality is fair here: both calls end up at the same camera under the same resolution,
  // so no rounding can differ.
  EXPECT_EQ(VPSpace::ComputeWorldToVPMatrix(nullptr), VPSpace::ComputeWorldToVPMatrix(cam));
  const Vector3 world = cam->transform()->TransformPoint(Vector3(0.2f, 0.3f, 3.0f));
  EXPECT_EQ(VPSpace::WorldToViewportPoint(world, nullptr), VPSpace::WorldToViewportPoint(world, cam));
}

TEST_F(VPSpaceTest, NoCameraAtAllLogsAndGivesTheIdentity) {
  // The fallback is a usable matrix next to the logged error, so a caller goes on with
  // untransformed points.
  EXPECT_EQ(VPSpace::ComputeWorldToVPMatrix(nullptr), engine::Mat4::Identity());
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "no main camera"));
}

}  // namespace
