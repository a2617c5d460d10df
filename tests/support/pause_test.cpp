// The counted pause: nesting, what the first pause saves and the last resume
// restores, the component form and the clamp at zero.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "support/pause/pause.h"
#include "testing/test_world.h"

namespace {

using engine::Time;

// Pauses through two routes, direct DoPause calls and the Pause component, and reads the effect
// back from engine::Time and the OnPaused notices. Both routes share one static count, so a resume
// from either side can end a pause begun by the other. StepCounter counts physics steps and frames
// separately, to show that a pause stops the first and not the second.
class StepCounter : public engine::Behaviour {
  ENGINE_COMPONENT(StepCounter)

 public:
  int fixed = 0;
  int frames = 0;
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++frames; }
};

class PauseTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Pause::ResetForTests();
    Pause::OnPaused.Add([this](bool paused) { notices.push_back(paused); });
  }
  void TearDown() override {
    Pause::ResetForTests();
    TestWorld::TearDown();
  }
  // Holds one entry per real change of state, not per call: nested pauses and their inner resumes
  // add nothing.
  std::vector<bool> notices;
};

TEST_F(PauseTest, NestedPausesNeedEveryResume) {
  // A scale other than 1 shows that the last resume restores the saved value instead of a fixed
  // one.
  Time::set_timeScale(0.5f);
  Pause::DoPause(true);
  Pause::DoPause(true);
  Pause::DoPause(true);
  Pause::DoPause(false);
  Pause::DoPause(false);
  EXPECT_TRUE(Pause::isPaused());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(Time::fixedDeltaTime(), 0.0f);
  EXPECT_EQ(notices, std::vector<bool>{true});
  Pause::DoPause(false);
  EXPECT_FALSE(Pause::isPaused());
  EXPECT_EQ(Time::timeScale(), 0.5f);
  EXPECT_EQ(notices, (std::vector<bool>{true, false}));
}

TEST_F(PauseTest, ThePhysicsStepIsSavedOncePerRun) {
  const float step = Time::fixedDeltaTime();
  Pause::DoPause(true);
  Pause::DoPause(false);
  EXPECT_EQ(Time::fixedDeltaTime(), step);
  Time::set_fixedDeltaTime(0.05f);
  Pause::DoPause(true);
  Pause::DoPause(false);
  // The step saved by the first pause is used again, so the 0.05 set in between is lost on this
  // resume.
  EXPECT_EQ(Time::fixedDeltaTime(), step);
  EXPECT_EQ(notices, (std::vector<bool>{true, false, true, false}));
}

TEST_F(PauseTest, NothingStepsWhilePausedButFramesRun) {
  auto* counter = engine::GameObject::Create("counter")->AddComponent<StepCounter>();
  Step(10);
  ASSERT_GT(counter->fixed, 0);
  const int fixedBefore = counter->fixed;
  const float timeBefore = Time::time();
  Pause::DoPause(true);
  Step(30);
  EXPECT_EQ(counter->fixed, fixedBefore);
  EXPECT_EQ(Time::time(), timeBefore);
  // 10 frames before the pause and 30 during it.
  EXPECT_EQ(counter->frames, 40);
  Pause::DoPause(false);
  Step(10);
  EXPECT_GT(counter->fixed, fixedBefore);
}

TEST_F(PauseTest, ComponentHoldsAPauseWhileEnabled) {
  engine::GameObject* popup = engine::GameObject::Create("popup");
  Pause* pause = popup->AddComponent<Pause>();
  EXPECT_TRUE(Pause::isPaused());
  Pause::DoPause(true);  // a pause from code on top
  // The count goes from 2 to 1, so the pause made from code still holds.
  pause->set_enabled(false);
  EXPECT_TRUE(Pause::isPaused());
  Pause::DoPause(false);
  EXPECT_FALSE(Pause::isPaused());
  pause->set_enabled(true);
  // Deactivating the object releases the component's pause just as disabling it does.
  popup->SetActive(false);
  EXPECT_FALSE(Pause::isPaused());
  EXPECT_EQ(notices, (std::vector<bool>{true, false, true, false}));
}

TEST_F(PauseTest, AResumeWithoutAPauseIsIgnored) {
  engine::GameObject* popup = engine::GameObject::Create("popup");
  Pause* pause = popup->AddComponent<Pause>();
  Pause::DoPause(false);  // someone ends the popup's pause
  EXPECT_EQ(Pause::pauseCount, 0);
  pause->set_enabled(false);  // the popup closes later: nothing left to resume
  EXPECT_EQ(Pause::pauseCount, 0);
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "Pause: resume without a matching pause ignored"));
  // Had the count sunk to -1, this pause would only bring it back to 0 and time would keep
  // running.
  Pause::DoPause(true);  // the next pause pauses
  EXPECT_TRUE(Pause::isPaused());
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

}  // namespace
