// The legacy clip player: plays by name, wraps, stops, plays automatically.
#include <gtest/gtest.h>

#include "engine/anim/anim_test_support.h"
#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "testing/test_world.h"

namespace {

using engine::Animation;
using engine::AnimationWrapMode;

class AnimationTest : public testing_support::TestWorld {};

TEST_F(AnimationTest, PlaysClipsByNameWithTheirWrapModes) {
  auto* go = engine::GameObject::Create("Next");
  // Inactive during set-up, so that the default clip and the clip list are in place before
  // activation starts the automatic play.
  go->SetActive(false);
  auto* pulse = anim_tests::MoveClip("pulse", "", 2.0f, 1.0f, engine::WrapMode::Loop);
  auto* pop = anim_tests::MoveClip("pop", "", 1.0f, 0.5f, engine::WrapMode::Clamp);
  Animation* a = go->AddComponent<Animation>();
  a->clip = pulse;
  a->clips = {pulse, pop};
  go->SetActive(true);  // plays the default clip automatically
  EXPECT_TRUE(a->IsPlaying("pulse"));
  StepFrames(5, 0.25);  // 1.25 s of a looping 1 s clip
  // After one whole loop 0.25 s is left over; at 2 units per second that is x 0.5.
  EXPECT_NEAR(go->transform()->localPosition().x, 0.5f, 1e-4f);

  EXPECT_TRUE(a->Play("pop"));
  EXPECT_FALSE(a->IsPlaying("pulse"));
  a->Step(0.25f);
  EXPECT_NEAR(go->transform()->localPosition().x, 0.5f, 1e-4f);
  a->Step(0.5f);  // past its end: it stops on its last pose
  EXPECT_FALSE(a->isPlaying());
  EXPECT_NEAR(go->transform()->localPosition().x, 1.0f, 1e-4f);

  struct Case {
    AnimationWrapMode mode;
    float time, x;
    bool playing;
  };
  // Each case plays 0.75 s of the 0.5 s clip. Loop is then 0.25 s into its second round and
  // PingPong 0.25 s into its way back, both at x 0.5. The other two hold the end pose at x 1, and
  // of these just Once counts as finished.
  for (const Case& c : {Case{AnimationWrapMode::Loop, 0.75f, 0.5f, true},
                        Case{AnimationWrapMode::ClampForever, 0.75f, 1.0f, true},
                        Case{AnimationWrapMode::Once, 0.75f, 1.0f, false},
                        Case{AnimationWrapMode::PingPong, 0.75f, 0.5f, true}}) {
    // The component's mode decides here, since pop itself asks for Clamp throughout.
    a->wrapMode = c.mode;
    a->Play("pop");
    a->Step(c.time);
    EXPECT_NEAR(go->transform()->localPosition().x, c.x, 1e-4f) << static_cast<int>(c.mode);
    EXPECT_EQ(a->isPlaying(), c.playing) << static_cast<int>(c.mode);
  }
  // PingPong, the last case, is still running, so Stop has something to end.
  a->Stop("pop");
  EXPECT_FALSE(a->isPlaying());
  EXPECT_FALSE(a->Play("missing"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Animation on Next: the animation state missing could not be played because it couldn't be found"));
}

}  // namespace
