// CameraBlender: capturing, applying, interpolating and tweening camera poses.
#include "game/camera_blend.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/tweens.h"
#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "testing/test_world.h"

namespace {

using engine::Vector3;

// An angle's distance from the expected one, round the circle.
float AngleGap(float a, float b) {
  // The fold handles differences of more than a turn, and the minimum handles the wrap at zero.
  // For 359 and 1, d is 358 and the result is 2; for 350 and -10, d is 360, which folds to 0. The
  // result stays within 0 to 180.
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

// Angles are compared round the circle because the same direction may come back as 315 or as -45.
// The axes are still compared one by one, so a different Euler triple that describes the same
// rotation would fail here; tests that risk this compare quaternions instead.
void ExpectAngles(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(AngleGap(got.x, want.x), 0.0f, 1e-3f) << got.x << " vs " << want.x;
  EXPECT_NEAR(AngleGap(got.y, want.y), 0.0f, 1e-3f) << got.y << " vs " << want.y;
  EXPECT_NEAR(AngleGap(got.z, want.z), 0.0f, 1e-3f) << got.z << " vs " << want.z;
}

void ExpectNear(const Vector3& got, const Vector3& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

class CameraBlendTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::Screen::SetResolution(32, 64);  // the frames draw a screen buffer
    cam = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    cam->set_enabled(false);  // poses only: nothing needs drawing
  }
  // A fov or plane of zero or less in such a pose makes ApplySettings keep the camera's own value,
  // so tests of position and rotation alone pass zeros here.
  CameraSettings Pose(Vector3 position, Vector3 rotation, float fov, float zNear, float zFar) {
    CameraSettings s;
    s.position = position;
    s.rotation = rotation;
    s.fov = fov;
    s.zNear = zNear;
    s.zFar = zFar;
    return s;
  }
  engine::Camera* cam = nullptr;
};

TEST(CameraLerpAngles, TakesTheShorterWayOnEachAxis) {
  struct Case {
    Vector3 a, b;
    float t;
    Vector3 want;
  };
  // Each want follows from the signed shorter difference times t. In the fourth row y goes from
  // 350 up by 20, so a quarter of the way is 355, while z goes from 20 down by 40 to reach 340,
  // giving 10. In the fifth row 270 is reached by going back 90, so halfway is -45, which is 315.
  const Case cases[] = {
      {{350, 0, 0}, {10, 0, 0}, 0.5f, {0, 0, 0}},
      {{10, 0, 0}, {350, 0, 0}, 0.5f, {0, 0, 0}},
      {{0, 0, 0}, {90, 0, 0}, 0.5f, {45, 0, 0}},
      {{0, 350, 20}, {0, 10, 340}, 0.25f, {0, 355, 10}},
      {{0, 0, 0}, {0, 270, 0}, 0.5f, {0, 315, 0}},
      {{0, 0, 0}, {90, 0, 0}, 2.0f, {180, 0, 0}},  // not clamped
      {{30, 0, 0}, {30, 0, 0}, 0.7f, {30, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z << " t=" << c.t);
    // The comparison accepts 360 as well as 0, so the table fixes the direction of a result but
    // not the range in which LerpAngles reports it.
    ExpectAngles(CameraBlender::LerpAngles(c.a, c.b, c.t), c.want);
  }
}

TEST(CameraLerpSettings, InterpolatesEveryValue) {
  CameraSettings a, b, r;
  a.position = {0, 0, 0};
  b.position = {10, -4, 2};
  a.rotation = {350, 0, 0};
  b.rotation = {10, 90, 0};
  a.fov = 40;
  b.fov = 60;
  a.zNear = 0.1f;
  b.zNear = 0.5f;
  a.zFar = 100;
  b.zFar = 300;
  // This overload writes into the settings passed as r and needs no camera. Rotation takes the
  // shorter way on each axis, so x passes through 0 between 350 and 10, while the lens values
  // blend linearly, such as 0.1 and 0.5 giving 0.3.
  CameraBlender::LerpSettings(a, b, r, 0.5f);
  ExpectNear(r.position, {5, -2, 1});
  ExpectAngles(r.rotation, {0, 45, 0});
  EXPECT_FLOAT_EQ(r.fov, 50);
  EXPECT_FLOAT_EQ(r.zNear, 0.3f);
  EXPECT_FLOAT_EQ(r.zFar, 200);
}

TEST_F(CameraBlendTest, ApplyLeavesValuesOfZeroOrLessAlone) {
  cam->set_fieldOfView(33);
  cam->set_nearClipPlane(0.2f);
  cam->set_farClipPlane(500);
  // Position and rotation have no such "leave alone" value: they are applied even though the fov
  // and both planes are skipped. The lens values set just above differ from one another, so a
  // mix-up between them would show.
  CameraBlender::ApplySettings(Pose({1, 2, 3}, {10, 20, 0}, 0, -1, 0), cam, false);
  ExpectNear(cam->transform()->position(), {1, 2, 3});
  ExpectAngles(cam->transform()->eulerAngles(), {10, 20, 0});
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 33);
  EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.2f);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 500);

  // Planes beyond the current far plane are accepted in the order the camera needs.
  CameraBlender::ApplySettings(Pose({0, 0, 0}, {0, 0, 0}, 70, 2000, 5000), cam, false);
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 70);
  EXPECT_FLOAT_EQ(cam->nearClipPlane(), 2000);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 5000);
  // No error may be logged on the way, although the new near plane of 2000 lies beyond the far
  // plane of 500 that the camera holds until the pose is applied.
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
}

TEST_F(CameraBlendTest, ApplyInLocalOrWorldSpace) {
  engine::GameObject* rig = engine::GameObject::Create("Rig");
  rig->transform()->set_position({10, 0, 0});
  rig->transform()->set_rotation(engine::Quat::Euler(0, 90, 0));
  cam->transform()->SetParent(rig->transform(), false);
  const CameraSettings pose = Pose({0, 1, 2}, {0, 30, 0}, 0, 0, 0);

  // With the last argument true the pose is written relative to the parent. The rig's yaw of 90
  // then adds to the pose's 30, which is where the world yaw of 120 comes from.
  CameraBlender::ApplySettings(pose, cam, true);
  ExpectNear(cam->transform()->localPosition(), {0, 1, 2});
  ExpectAngles(cam->transform()->localEulerAngles(), {0, 30, 0});
  ExpectAngles(cam->transform()->eulerAngles(), {0, 120, 0});

  // The same pose in world space must cancel the rig's offset and turn, so the world values equal
  // the pose again.
  CameraBlender::ApplySettings(pose, cam, false);
  ExpectNear(cam->transform()->position(), {0, 1, 2});
  ExpectAngles(cam->transform()->eulerAngles(), {0, 30, 0});
}

TEST_F(CameraBlendTest, CaptureThenApplyRestoresTheCamera) {
  cam->transform()->set_position({3, -2, 7});
  cam->transform()->set_rotation(engine::Quat::Euler(25, -140, 12));
  cam->set_fieldOfView(48);
  cam->set_nearClipPlane(0.05f);
  cam->set_farClipPlane(80);
  // The rotation is kept as a quaternion because the Euler angles read back may be another triple
  // for the same orientation, for example 220 in place of -140.
  const engine::Quaternion rotation = cam->transform()->rotation();
  const CameraSettings captured = CameraBlender::CaptureSettings(cam);

  cam->transform()->set_position({0, 0, 0});
  cam->transform()->set_rotation(engine::Quaternion(1, 0, 0, 0));
  cam->set_fieldOfView(60);
  CameraBlender::ApplySettings(captured, cam, false);
  ExpectNear(cam->transform()->position(), {3, -2, 7});
  // A quaternion and its negation describe the same rotation, and the trip through Euler angles
  // may flip the sign. The absolute dot product is 1 in both cases.
  EXPECT_NEAR(std::fabs(glm::dot(cam->transform()->rotation(), rotation)), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 48);
  EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.05f);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 80);

  // Without a camera the output form must leave the caller's settings as they were, and a null
  // output must be tolerated. The returning form gives a fov of 0, a value that ApplySettings
  // would skip.
  CameraSettings untouched = Pose({9, 9, 9}, {1, 2, 3}, 4, 5, 6);
  CameraBlender::CaptureSettings(nullptr, &untouched);
  CameraBlender::CaptureSettings(cam, nullptr);
  ExpectNear(untouched.position, {9, 9, 9});
  CameraSettings empty = CameraBlender::CaptureSettings(nullptr);
  EXPECT_EQ(empty.fov, 0);
}

TEST_F(CameraBlendTest, LerpOntoACameraUsesWorldSpace) {
  engine::GameObject* rig = engine::GameObject::Create("Rig");
  rig->transform()->set_position({0, 5, 0});
  cam->transform()->SetParent(rig->transform(), false);
  CameraBlender::LerpSettings(Pose({0, 0, 0}, {0, 0, 0}, 40, 0.1f, 100), Pose({4, 0, 0}, {0, 90, 0}, 60, 0.1f, 100),
                              cam, 0.5f);
  // The rig sits at height 5, so a blend written in local space would end at y 5 instead of 0.
  ExpectNear(cam->transform()->position(), {2, 0, 0});
  ExpectAngles(cam->transform()->eulerAngles(), {0, 45, 0});
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 50);
  // The camera overload leaves its blended pose in the static CameraBlender::temp, which is shared
  // state and not tied to one camera.
  ExpectNear(CameraBlender::temp.position, {2, 0, 0});
}

TEST_F(CameraBlendTest, TweenMovesTheCameraAndStopsWhenKilled) {
  const CameraSettings a = Pose({0, 0, 0}, {0, 0, 0}, 40, 0.1f, 100);
  const CameraSettings b = Pose({10, 0, 0}, {0, 90, 0}, 60, 0.1f, 100);
  // The tween lasts one second after a delay of half a second. The two steps below add up to 1.0
  // s, which is 0.5 s into the movement: x is then 5 and the fov 50.
  engine::Tween tween =
      CameraBlender::TweenSettings(cam, a, b, 1.0f, 0.5f, engine::Ease::Linear, cam->gameObject());
  StepSeconds(0.4);
  ExpectNear(cam->transform()->position(), {0, 0, 0});  // still in the delay
  StepSeconds(0.6);
  // The tolerances allow for frame steps: at 10 units and 20 degrees a second, 0.25 units and 0.5
  // degrees both stand for 0.025 s.
  EXPECT_NEAR(cam->transform()->position().x, 5.0f, 0.25f);
  EXPECT_NEAR(cam->fieldOfView(), 50.0f, 0.5f);
  EXPECT_TRUE(engine::Tweens::IsTweening(cam->gameObject()));

  // Killing leaves the camera where it is; it must neither jump to the end pose nor go on moving.
  tween.Kill();
  const float x = cam->transform()->position().x;
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(cam->transform()->position().x, x);

  // A null owner is allowed. One second is twice this tween's duration, so the camera must rest
  // exactly on the end pose.
  CameraBlender::TweenSettings(cam, a, b, 0.5f, 0.0f, engine::Ease::Linear, nullptr);
  StepSeconds(1.0);
  ExpectNear(cam->transform()->position(), {10, 0, 0});
  ExpectAngles(cam->transform()->eulerAngles(), {0, 90, 0});
}

TEST_F(CameraBlendTest, TweenOutlivingItsCameraDoesNothing) {
  // No owner is passed, so the object's destruction cannot be noticed through that argument and
  // the tween has to cope with a camera that is gone.
  CameraBlender::TweenSettings(cam, Pose({0, 0, 0}, {0, 0, 0}, 40, 0, 0), Pose({1, 0, 0}, {0, 0, 0}, 50, 0, 0), 1.0f,
                               0.0f, engine::Ease::Linear, nullptr);
  // Two frames let the tween begin before its camera is destroyed; the 1.5 s afterwards run past
  // the end of its one second.
  Step(2);
  engine::Object::DestroyImmediate(cam->gameObject());
  StepSeconds(1.5);
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
}

}  // namespace
