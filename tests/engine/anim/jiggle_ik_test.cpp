// The jiggle's spring settles back to the rest pose; the look-at solver
// aims a bone, by its weight, only while enabled.
#include <gtest/gtest.h>

#include "engine/anim/ik_solver.h"
#include "engine/anim/jiggle_animation.h"
#include "engine/core/game_object.h"
#include "testing/test_world.h"

namespace {

using engine::JiggleAnimation;
using engine::Vector3;

class JiggleIkTest : public testing_support::TestWorld {};

TEST_F(JiggleIkTest, AJiggleWobblesAndSettlesBackToRest) {
  // The rest pose is a scale of 2 and a 30 degree turn, not the identity, so a jiggle that settled
  // to default values would fail the last two checks.
  auto* item = engine::GameObject::Create("item");
  item->transform()->set_localScale({2, 2, 2});
  item->transform()->set_localRotation(engine::Quat::Euler(0, 30, 0));
  auto* jiggle = item->AddComponent<JiggleAnimation>();
  jiggle->StartJiggle(1.0f);
  float widest = 0.0f;
  bool squashed = false, stretched = false;
  for (int i = 0; i < 30; ++i) {
    Step();
    const float sx = item->transform()->localScale().x;
    widest = std::max(widest, std::abs(sx - 2.0f));
    // Both limits lie 2.5% off the rest scale of 2, one on each side, so tiny drift does not count
    // as a swing.
    squashed |= sx > 2.05f;
    stretched |= sx < 1.95f;
  }
  EXPECT_TRUE(squashed && stretched);  // it swings both ways
  EXPECT_GT(widest, 0.1f);
  EXPECT_TRUE(StepUntil([&] { return !jiggle->isJiggling(); }, 600));
  // The scale is compared exactly: the jiggle must end by putting the rest value back, not merely
  // come close to it.
  EXPECT_EQ(item->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_LT(engine::Quat::Angle(item->transform()->localRotation(), engine::Quat::Euler(0, 30, 0)), 0.01f);
}

TEST_F(JiggleIkTest, ANewTransformIsTakenAtRestAndTheOldOneLeftAtRest) {
  auto* root = engine::GameObject::Create("root");
  auto* hat = engine::GameObject::Create("hat");
  hat->transform()->set_localScale({0.5f, 0.5f, 0.5f});
  auto* jiggle = root->AddComponent<JiggleAnimation>();
  jiggle->StartJiggle();
  // Stepping the jiggle by hand moves it by a known 0.05 s, without a world step.
  jiggle->Step(0.05f);
  EXPECT_NE(root->transform()->localScale(), Vector3(1));
  jiggle->set_animatedTransform(hat->transform());
  // No step lies between the swap and this check, so the setter itself must restore the old
  // transform in mid-swing.
  EXPECT_EQ(root->transform()->localScale(), Vector3(1));
  jiggle->Reinitialize();
  EXPECT_TRUE(jiggle->pointsElsewhere());
  jiggle->StartJiggle();
  jiggle->Step(0.05f);
  // The hat rests at 0.5, so a rest scale still held from the root, which is 1, would show up
  // after disabling.
  EXPECT_NE(hat->transform()->localScale(), Vector3(0.5f));
  jiggle->set_enabled(false);  // disabling leaves it at rest
  EXPECT_EQ(hat->transform()->localScale(), Vector3(0.5f));
}

TEST_F(JiggleIkTest, LookAtAimsTheBoneByItsWeightWhileEnabled) {
  auto* head = engine::GameObject::Create("head");
  auto* target = engine::GameObject::Create("target");
  target->transform()->set_position({1, 0, 1});  // 45 degrees to the right
  auto* ik = head->AddComponent<engine::LookAtIK>();
  ik->target = target->transform();
  Step();
  // Turning +z by the bone's rotation gives its facing. The target at (1, 0, 1) normalises to
  // (0.7071, 0, 0.7071), which is sqrt(0.5) on both axes.
  const Vector3 forward = head->transform()->rotation() * Vector3(0, 0, 1);
  EXPECT_NEAR(forward.x, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-4f);

  // The bone goes back to identity first, because a solve starts from the current pose: half of
  // the 45 degrees is then 22.5.
  head->transform()->set_rotation(engine::Quat::Identity());
  ik->set_weight(0.5f);
  ik->Solve();
  EXPECT_NEAR(engine::Quat::Angle(head->transform()->rotation(), engine::Quat::Identity()), 22.5f, 0.01f);

  head->transform()->set_rotation(engine::Quat::Identity());
  ik->set_enabled(false);  // the placing step switches solvers off
  Step();
  EXPECT_EQ(head->transform()->rotation(), engine::Quat::Identity());
}

}  // namespace
