/*
 * Drives the rotation components with injected pointer input and compares the resulting rotations
 * with hand-computed angles. A pointer helper injects one event and then steps the world, so
 * components have reacted before the next line reads a transform. Pixel distances become angles
 * through the fixed screen size, which makes the numbers in the tests depend on it. The UI
 * raycaster and the drag events are static state that outlives a single object, so it is undone
 * after use.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "sculpt/drag_rotate.h"
#include "sculpt/look_at_y.h"
#include "sculpt/rotate_on_drag.h"
#include "sculpt/spherical_drag.h"
#include "sculpt/swipe_rotate.h"
#include "sculpt/translation_to_rotation.h"
#include "sculpt/ui_utils.h"
#include "testing/test_world.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

class RotateControllersTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // A width of 1000 gives a half width of 500 and a centre at (500, 1000), and the expected
    // angles are worked out from these. At another size the same pixels would give other
    // rotations.
    ASSERT_TRUE(engine::Screen::SetResolution(1000, 2000));
  }
  void TearDown() override {
    // The raycaster is static, so a test that claims the UI covers the whole screen would
    // otherwise leave its callback to the next test.
    UIUtils::SetUiRaycaster({});
    TestWorld::TearDown();
  }
  // Each input is followed by enough frames for a physics step to see it.
  void Down(Vector2 p) {
    engine::Input::InjectPointerDown(0, p);
    StepSeconds(0.05);
  }
  void Move(Vector2 p) {
    engine::Input::InjectPointerMove(0, p);
    StepSeconds(0.05);
  }
  void Up(Vector2 p) {
    engine::Input::InjectPointerUp(0, p);
    StepSeconds(0.05);
  }
  // Comparing by angle allows a small tolerance in degrees, which an exact comparison of
  // components would not.
  static float AngleBetween(const Quaternion& a, const Quaternion& b) { return engine::Quat::Angle(a, b); }
};

TEST_F(RotateControllersTest, TargetRotationTable) {
  auto* model = engine::GameObject::Create("model")->AddComponent<RotateOnDrag>();
  struct Case {
    Vector2 p;
    Vector2 offset;
    bool reverse, alwaysReverse, swap;
    Vector3 euler;
    const char* what;
  };
  const Case cases[] = {
      {{1, 0}, {0, 0}, false, false, false, {0, 100, 0}, "right: +100 about up"},
      {{0, 1}, {0, 0}, false, false, false, {-100, 0, 0}, "up: -100 about right"},
      {{1, 0}, {0, 0}, true, false, false, {0, -100, 0}, "reverse negates"},
      {{1, 0}, {0, 0}, false, true, false, {0, -100, 0}, "always-reverse negates"},
      {{0.5f, 0}, {0, 0}, false, false, true, {0, 0, 50}, "swap moves the second angle to z"},
      {{0, 0}, {10, 20}, false, false, false, {10, 20, 0}, "offset added"},
  };
  for (const Case& c : cases) {
    // One model serves all the cases, so both flags are written each time; otherwise the reverse
    // of the third case would carry over into the later ones. The always-reverse flag is an
    // argument and leaves nothing behind.
    model->reverse = c.reverse;
    model->settings.swapYAndZAngles = c.swap;
    model->ComputeTargetRotation(c.p, c.offset, c.alwaysReverse);
    EXPECT_LT(AngleBetween(model->GetTargetRotation(), engine::Quat::Euler(c.euler)), 0.01f) << c.what;
  }
}

TEST_F(RotateControllersTest, SphericalSourceKeepsTheLastPoseAndNoSourceEasesBack) {
  auto* modelObject = engine::GameObject::Create("model");
  auto* model = modelObject->AddComponent<RotateOnDrag>();
  auto* drag = engine::GameObject::Create("drag")->AddComponent<SphericalDrag>();
  model->drag = drag;
  // At a factor of 1 the model is expected on its target after a short wait, so the checks need
  // not allow for a rotation that still trails behind.
  model->settings.rotationSlerp = 1.0f;
  Down(Vector2(500, 1000));
  Move(Vector2(600, 1000));  // drag position 0.5 → +50 about up
  StepSeconds(0.1);
  EXPECT_LT(AngleBetween(modelObject->transform()->localRotation(), engine::Quat::Euler(0, 50, 0)), 0.1f);
  Up(Vector2(600, 1000));
  StepSeconds(0.2);
  // Releasing leaves the drag source at its last position, so the model stays at 50 degrees
  // instead of returning.
  EXPECT_LT(AngleBetween(modelObject->transform()->localRotation(), engine::Quat::Euler(0, 50, 0)), 0.1f);

  // Without a source the pointer turns it relative to the drag start, then it eases back.
  model->drag = nullptr;
  Down(Vector2(500, 1000));
  Move(Vector2(750, 1000));  // half of a half width: 0.5, reversed by reverseRelativeDrag
  StepSeconds(0.1);
  EXPECT_LT(AngleBetween(modelObject->transform()->localRotation(), engine::Quat::Euler(0, -50, 0)), 0.1f);
  Up(Vector2(750, 1000));
  StepSeconds(0.2);
  EXPECT_LT(AngleBetween(modelObject->transform()->localRotation(), engine::Quat::Identity()), 0.1f);
}

TEST_F(RotateControllersTest, TouchOverTheUiTurnsNothingUntilValidated) {
  auto* modelObject = engine::GameObject::Create("model");
  auto* model = modelObject->AddComponent<RotateOnDrag>();
  model->settings.rotationSlerp = 1.0f;
  // Every point counts as covered by the UI, and it stays so for the whole test. The later turn
  // therefore comes from ValidateDrag and not from the pointer leaving the UI.
  UIUtils::SetUiRaycaster([](const Vector2&) { return true; });
  Down(Vector2(500, 1000));
  Move(Vector2(750, 1000));
  StepSeconds(0.1);
  EXPECT_LT(AngleBetween(modelObject->transform()->localRotation(), engine::Quat::Identity()), 0.01f);
  model->ValidateDrag();  // from the item bar: measured from here on
  // The distance counts from the 750 where the drag was validated: 250 pixels are 0.5 of a half
  // width, reversed to -50 degrees. Counted from the press at 500 it would be -100.
  Move(Vector2(1000, 1000));
  StepSeconds(0.1);
  EXPECT_LT(AngleBetween(modelObject->transform()->localRotation(), engine::Quat::Euler(0, -50, 0)), 0.1f);
}

TEST_F(RotateControllersTest, AStepHandsOverItsToolsDragAndItsSettings) {
  auto* model = engine::GameObject::Create("model")->AddComponent<RotateOnDrag>();
  auto* stepObject = engine::GameObject::Create("step");
  auto* tool = engine::GameObject::Create("tool");
  tool->transform()->SetParent(stepObject->transform());
  SphericalDrag* drag = tool->AddComponent<SphericalDrag>();
  RotateOnDrag::Settings record;  // the step's record
  model->BeginStep(stepObject->transform(), record, engine::Quat::Euler(0, 30, 0));
  // The drag sits on a child of the step object, so BeginStep has to look below the transform it
  // is given.
  EXPECT_EQ(model->drag.get(), drag);
  // The addresses are compared, because the model reads the step's own record and not a copy. That
  // is why the record must be detached before this local variable goes out of scope.
  EXPECT_EQ(&model->currentSettings(), &record);
  EXPECT_EQ(model->sharedSettingsOwner(), stepObject->transform());
  EXPECT_LT(AngleBetween(model->GetStartLocalRotation(), engine::Quat::Euler(0, 30, 0)), 0.01f);
  model->SetSettings(nullptr, nullptr);  // the record goes before the world does
}

TEST_F(RotateControllersTest, DecorationSpinHoldsTheModelAndStartsOnlyNearTheObject) {
  auto* camObject = engine::GameObject::Create("cam");
  camObject->set_tag("MainCamera");
  camObject->transform()->set_position(Vector3(0, 0, -5));
  camObject->AddComponent<engine::Camera>();
  auto* modelObject = engine::GameObject::Create("model");
  auto* model = modelObject->AddComponent<RotateOnDrag>();
  model->settings.rotationSlerp = 1.0f;
  auto* deco = engine::GameObject::Create("deco")->AddComponent<DragRotate>();
  deco->Init();
  int starts = 0, ends = 0;
  // The event is static and the callback holds a reference to a local counter, so the token is
  // kept to remove it before the function returns.
  const engine::EventToken startToken = DragRotate::OnStartDrag.Add([&] { ++starts; });
  const engine::EventToken endToken = DragRotate::OnEndDrag.Add([&] { ++ends; });

  // The decoration sits at the screen centre (500, 1000); 0.1 widths away is too far.
  Down(Vector2(600, 1000));
  EXPECT_EQ(starts, 0);
  Up(Vector2(600, 1000));
  // 90 pixels are 0.09 widths from the centre and start a drag, while the 100 pixels before,
  // exactly 0.1, did not.
  Down(Vector2(590, 1000));
  EXPECT_EQ(starts, 1);
  Move(Vector2(490, 1000));  // a tenth of a width to the left: 36 degrees about up
  StepSeconds(0.1);
  EXPECT_LT(AngleBetween(deco->transform()->localRotation(), engine::Quat::Euler(0, 36, 0)), 0.1f);
  // The model has no drag source and would follow the pointer itself: 100 pixels are 0.2 of a half
  // width, or 20 degrees. It stays at identity because the decoration's drag holds it.
  EXPECT_LT(AngleBetween(modelObject->transform()->localRotation(), engine::Quat::Identity()), 0.01f);
  Up(Vector2(490, 1000));
  // A single end also shows that releasing the refused press raised none.
  EXPECT_EQ(ends, 1);
  // Accumulates across drags.
  Down(Vector2(500, 1000));
  Move(Vector2(400, 1000));
  StepSeconds(0.1);
  // The second drag adds its 36 degrees to the 36 already there; starting over from identity would
  // give 36 again.
  EXPECT_LT(AngleBetween(deco->transform()->localRotation(), engine::Quat::Euler(0, 72, 0)), 0.1f);
  // The counters go before the world does (its teardown ends the open drag).
  DragRotate::OnStartDrag.Remove(startToken);
  DragRotate::OnEndDrag.Remove(endToken);
}

TEST_F(RotateControllersTest, SwipeNeedsFivePixelsAndStaysWithinItsRange) {
  auto* swipe = engine::GameObject::Create("swipe")->AddComponent<SwipeRotate>();
  Down(Vector2(500, 1000));
  Move(Vector2(504, 1000));
  EXPECT_FALSE(swipe->hasDragged());
  // The threshold is inclusive: 4 pixels from the press do not count as a drag, 5 do.
  Move(Vector2(505, 1000));
  EXPECT_TRUE(swipe->hasDragged());
  // This goes far past the right edge of the screen, so the yaw is pushed against its limit and
  // must stop at 21 degrees.
  Move(Vector2(1500, 1000));
  const Vector3 e = engine::Quat::EulerAngles(swipe->transform()->localRotation());
  EXPECT_NEAR(e.y, 21.0f, 0.01f);
}

TEST_F(RotateControllersTest, LookAtYChangesOnlyTheYawAndCurvesAddOnOneAxis) {
  auto* looker = engine::GameObject::Create("looker");
  looker->transform()->set_rotation(engine::Quat::Euler(10, 0, 5));
  auto* target = engine::GameObject::Create("target");
  // Seen from the looker at the origin the target lies along +x, which is a yaw of 90 degrees. Its
  // height of 30 would tilt a full look-at, so the unchanged pitch of 10 and roll of 5 show that
  // height is ignored.
  target->transform()->set_position(Vector3(5, 30, 0));
  looker->AddComponent<LookAtY>()->toLookAt = target->transform();
  Step();
  const Vector3 e = looker->transform()->eulerAngles();
  EXPECT_NEAR(e.x, 10.0f, 0.01f);
  EXPECT_NEAR(e.z, 5.0f, 0.01f);
  EXPECT_NEAR(e.y, 90.0f, 0.01f);

  auto* in = engine::GameObject::Create("in");
  in->transform()->set_localPosition(Vector3(1, 0, 0));
  auto* out = engine::GameObject::Create("out");
  auto* t2r = in->AddComponent<TranslationToRotation>();
  t2r->input = in->transform();
  t2r->output = out->transform();
  TranslationToRotation::ControlCurve a;
  a.inputTranslation = TranslationToRotation::Axis::X;
  a.outputRotation = TranslationToRotation::Axis::Y;
  a.curve = engine::AnimationCurve::Linear(0, 0, 1, 10);
  TranslationToRotation::ControlCurve b = a;
  b.curve = engine::AnimationCurve::Linear(0, 0, 1, 5);
  // Both curves read x = 1 and write to the same axis, giving 10 and 5. The sum of 15 shows that
  // the second adds to the first; overwriting would leave 5.
  t2r->curves = {a, b};
  Step();
  EXPECT_LT(AngleBetween(out->transform()->localRotation(), engine::Quat::Euler(0, 15, 0)), 0.01f);
}

}  // namespace
