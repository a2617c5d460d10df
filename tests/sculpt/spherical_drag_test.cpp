/*
 * Drives a SphericalDrag with injected pointer events and checks the 2D drag position it keeps and
 * the pose it gives a tool around a centre. Pointer movement, divided by the screen width and
 * scaled by the sensitivity, changes the position; the position then turns and shifts the tool,
 * and an event is raised. The way back, from the tool's rotation to a position, is a grid search.
 * The fixture wires the component before the first step, and each pointer helper runs one step, so
 * a test can read the result right after the call.
 */
#include "sculpt/spherical_drag.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "sculpt/ui_utils.h"
#include "testing/test_world.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class SphericalDragTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // At sensitivity 5 and this width, 100 px change the position by 0.5. The height differs, so
    // dividing by it would show: 40 px up give 0.2, not 0.1.
    ASSERT_TRUE(engine::Screen::SetResolution(1000, 2000));
    centerObject = engine::GameObject::Create("center");
    tool = engine::GameObject::Create("tool");
    drag = engine::GameObject::Create("drag")->AddComponent<SphericalDrag>();
    drag->center = centerObject->transform();
    drag->go = tool;
    drag->OnDragged.Add([this] { ++dragged; });
  }
  void TearDown() override {
    // The raycaster is static and would otherwise still answer in later tests.
    UIUtils::SetUiRaycaster({});
    TestWorld::TearDown();
  }
  void Down(Vector2 p) {
    engine::Input::InjectPointerDown(0, p);
    Step();
  }
  void Move(Vector2 p) {
    engine::Input::InjectPointerMove(0, p);
    Step();
  }
  void Up(Vector2 p) {
    engine::Input::InjectPointerUp(0, p);
    Step();
  }

  engine::GameObject* centerObject = nullptr;
  engine::GameObject* tool = nullptr;
  SphericalDrag* drag = nullptr;
  int dragged = 0;
};

void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(SphericalDragTest, DragMovesThePositionBySensitivityPerScreenWidthAndClamps) {
  Down(Vector2(500, 1000));
  // The first step has no movement but still poses the tool and raises the event.
  EXPECT_EQ(drag->position, Vector2(0.0f));
  EXPECT_EQ(dragged, 1);
  ExpectNear(tool->transform()->position(), Vector3(0, 0, 1), "first step poses the tool");

  Move(Vector2(550, 1040));  // 50 px of 1000 with sensitivity 5: 0.25
  EXPECT_NEAR(drag->position.x, 0.25f, 1e-6f);
  EXPECT_NEAR(drag->position.y, 0.2f, 1e-6f);

  // 450 px would add 2.25 to 0.25, and the clamp holds the sum at 1. The excess is not stored, so
  // 20 px back from 1100 give 1 - 0.1 = 0.9.
  Move(Vector2(1000, 1040));  // far past the edge: held at 1
  EXPECT_FLOAT_EQ(drag->position.x, 1.0f);
  Move(Vector2(1100, 1040));
  EXPECT_FLOAT_EQ(drag->position.x, 1.0f);
  Move(Vector2(1080, 1040));  // back: leaves the limit at once
  EXPECT_NEAR(drag->position.x, 0.9f, 1e-6f);

  Up(Vector2(1080, 1040));
  EXPECT_FALSE(drag->validDrag);
  const int before = dragged;
  Step();
  EXPECT_EQ(dragged, before);
}

TEST_F(SphericalDragTest, PoseAtTheEdgesTurnsAboutTheCentresAxesAndShifts) {
  struct Case {
    Vector2 position;
    Vector3 expected;
    const char* what;
  };
  // -100 degrees about up takes +z toward -x; +100 about right takes +z toward -y.
  const Vector3 yaw = engine::Quat::AngleAxis(-100.0f, engine::Vec3::up) * Vector3(0, 0, 1);
  // Position 1 means 100 degrees and a shift of 0.1. This vector is about (0, -0.985, -0.174), so
  // with the shift the tool belongs at (0, -0.885, -0.174).
  const Vector3 pitch = engine::Quat::AngleAxis(100.0f, engine::Vec3::right) * Vector3(0, 0, 1);
  for (const Case& k : {Case{Vector2(1, 0), yaw + Vector3(0.1f, 0, 0), "right edge"},
                        Case{Vector2(0, 1), pitch + Vector3(0, 0.1f, 0), "top edge"}}) {
    drag->position = k.position;
    drag->RotateAndMoveGo();
    ExpectNear(tool->transform()->position(), k.expected, k.what);
    // Without the shift only the turned +z is left: the shift moves the tool but must not change
    // where it faces.
    ExpectNear(tool->transform()->rotation() * Vector3(0, 0, 1), k.expected - Vector3(k.position * 0.1f, 0), k.what);
  }
}

TEST_F(SphericalDragTest, LerpsBelowOneTrailTheDrag) {
  drag->settings.positionLerp = 0.5f;
  drag->settings.rotationSlerp = 0.5f;
  drag->position = Vector2(1, 0);
  drag->RotateAndMoveGo();
  const Vector3 target = engine::Quat::AngleAxis(-100.0f, engine::Vec3::up) * Vector3(0, 0, 1) + Vector3(0.1f, 0, 0);
  const float first = engine::Vec3::Distance(tool->transform()->position(), target);
  drag->RotateAndMoveGo();
  const float second = engine::Vec3::Distance(tool->transform()->position(), target);
  // With no gap left after the first call, 0 = 0 * 0.5 would pass below. From the origin the
  // target is about 0.90 away, so the gaps are about 0.45 and 0.23.
  EXPECT_GT(first, 0.01f);
  EXPECT_NEAR(second, first * 0.5f, 1e-4f);
}

TEST_F(SphericalDragTest, SearchFindsTheGridPointMatchingTheToolAndKeepsAHeldDragFromJumping) {
  // Orient the tool like candidate (b, c) = (-1 + 10 * 0.025, -1 + 60 * 0.025), summed in floats.
  float b = -1.0f, c = -1.0f;
  // Adding step by step rounds the same way as the search loop, which is why EXPECT_EQ can be used
  // on the result. The sums are about -0.75 and 0.5.
  for (int i = 0; i < 10; ++i) b += 0.025f;
  for (int i = 0; i < 60; ++i) c += 0.025f;
  Down(Vector2(500, 1000));
  Move(Vector2(600, 1000));
  tool->transform()->set_rotation(drag->ComputeBaseRotation(Vector2(b, c)));
  drag->ComputePositionFromTransform(0.025f);
  EXPECT_EQ(drag->position.x, b);
  EXPECT_EQ(drag->position.y, c);
  // The next step goes on from where the pointer is now.
  Move(Vector2(600, 1000));
  EXPECT_EQ(drag->position, Vector2(b, c));
  EXPECT_EQ(drag->lastPosition, Vector2(b, c));
}

TEST_F(SphericalDragTest, SearchLoopRunsEightyOneFloatStepsEndingJustBelowOne) {
  std::vector<float> values;
  // In exact arithmetic the 81st value would be 1. The float sum ends just below it, so the <=
  // test still lets it in; a sum above 1 would lose that last value.
  for (float b = -1.0f; b <= 1.0f; b += 0.025f) values.push_back(b);
  ASSERT_EQ(values.size(), 81u);
  EXPECT_NEAR(values.back(), 0.9999992f, 1e-7f);
  // A tool pointing straight along +z with an upright up axis: the first
  // candidate in scan order with the best angle wins.
  tool->transform()->set_rotation(engine::Quat::Identity());
  drag->ComputePositionFromTransform(0.025f);
  EXPECT_NEAR(drag->position.y, 0.0f, 0.02f);
}

TEST_F(SphericalDragTest, PressOverTheUiStartsNoDragAndVelocityNeedsAValidDragAndTime) {
  UIUtils::SetUiRaycaster([](const Vector2&) { return true; });
  Down(Vector2(500, 1000));
  EXPECT_FALSE(drag->validDrag);
  EXPECT_EQ(dragged, 0);
  Move(Vector2(600, 1000));
  EXPECT_EQ(drag->position, Vector2(0.0f));
  EXPECT_EQ(drag->GetInstantVelocity(), Vector2(0.0f));
  Up(Vector2(600, 1000));

  UIUtils::SetUiRaycaster({});
  Down(Vector2(500, 1000));
  Move(Vector2(600, 1000));
  EXPECT_GT(engine::Vec2::Magnitude(drag->GetInstantVelocity()), 0.0f);
  // A time scale of 0 leaves no time between steps, and the velocity must then be zero, not a
  // division by zero.
  engine::Time::set_timeScale(0.0f);
  Move(Vector2(700, 1000));
  EXPECT_EQ(drag->GetInstantVelocity(), Vector2(0.0f));
  engine::Time::set_timeScale(1.0f);
}

TEST_F(SphericalDragTest, ValidateDragContinuesADragThatBeganOnTheUi) {
  UIUtils::SetUiRaycaster([](const Vector2&) { return true; });
  Down(Vector2(500, 1000));
  drag->ValidateDrag();
  // The raycaster still reports UI here, so it must not stop a validated drag from moving. 100 px
  // give 0.5.
  Move(Vector2(600, 1000));
  EXPECT_NEAR(drag->position.x, 0.5f, 1e-6f);
}

TEST_F(SphericalDragTest, SettingsHandedOverByReferenceFallBackWhenTheirOwnerGoes) {
  auto* owner = engine::GameObject::Create("owner");
  SphericalDrag::Settings shared;
  shared.dragSensitivity = 10.0f;
  drag->SetSettings(&shared, owner);
  EXPECT_EQ(&drag->currentSettings(), &shared);
  drag->currentSettings().distance = 2.0f;
  EXPECT_EQ(shared.distance, 2.0f);
  // The settings struct itself lives on in this test; the owner's destruction alone must send the
  // component back to its own settings.
  engine::Object::DestroyImmediate(owner);
  EXPECT_EQ(&drag->currentSettings(), &drag->settings);
}

}  // namespace
