// The animator's state times (states listed by hand): advanced by frames
// while enabled and by hand, scaled by its speed, and set by Play.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "testing/test_world.h"

namespace {

using engine::Animator;

class AnimatorTest : public testing_support::TestWorld {
 protected:
  Animator* Make() {
    Animator* a = engine::GameObject::Create("animated")->AddComponent<Animator>();
    a->AddState("Idle", 2.0f);
    a->AddState("Wave", 0.5f);
    a->AddState("Blink", 1.0f, 1);
    return a;
  }
};

TEST_F(AnimatorTest, FirstStatesPlayAndFramesAdvanceThem) {
  Animator* a = Make();
  ASSERT_EQ(a->layerCount(), 2);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(1).name, "Blink");
  StepFrames(10, 0.1);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);  // 1 s of 2
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(1).normalizedTime, 1.0f, 1e-4f);
  a->set_enabled(false);
  StepFrames(10, 0.1);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, UpdateByHandUsesTheSpeed) {
  Animator* a = Make();
  a->speed = 2.0f;
  a->Update(0.5f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f);
  a->set_enabled(false);
  a->Update(0.5f);  // works on a disabled animator too
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-6f);
}

TEST_F(AnimatorTest, Play) {
  Animator* a = Make();
  a->Update(1.0f);
  a->Play("Idle");  // already playing: the time stays
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f);
  a->Play("Wave");  // a new state starts at 0
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Wave");
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
  a->Play("Idle", 0, 0.25f);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  a->Play("Blink", -1, 0.75f);  // found on layer 1
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(1).normalizedTime, 0.75f);
  a->Play("Nope");
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "state Nope could not be found"));
  a->Play("Blink", 0);  // not on that layer
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(5).name, "");
}

}  // namespace
