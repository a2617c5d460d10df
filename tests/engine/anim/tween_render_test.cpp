/*
 * Checks the shortcuts that tween materials, cameras and sprites. Each reads its start from the
 * object and writes back through it, so the tests step frames and compare the object's own
 * properties.
 */
#include <gtest/gtest.h>

#include "engine/anim/tween_render.h"
#include "engine/anim/tweens.h"
#include "engine/core/time.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

class RenderTweens : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Time::set_fixedDeltaTime(0.0f);
    // With linear as the default, four frames of a one-second tween give exact halves.
    Tweens::set_defaultEase(Ease::Linear);
  }
};

TEST_F(RenderTweens, MaterialColourFloatAndFadeByProperty) {
  Material* m = World::Get().CreateAsset<Material>(Shader::Find("Unlit/Color"));
  m->SetColor("_Color", Color(0, 0, 0, 1));
  m->SetFloat("_Glow", 0.0f);
  // Without a property name the colour goes to "_Color"; DOFloat is told which property to use.
  Tweens::DOColor(m, Color(1, 0.5f, 0, 1), 1.0f);
  Tweens::DOFloat(m, 4.0f, "_Glow", 1.0f);
  StepFrames(4, 0.125);
  EXPECT_NEAR(m->GetColor("_Color").r, 0.5f, 1e-4);
  EXPECT_NEAR(m->GetFloat("_Glow"), 2.0f, 1e-4);
  StepFrames(4, 0.125);
  EXPECT_NEAR(m->GetColor("_Color").g, 0.5f, 1e-4);
  Tweens::DOFade(m, 0.0f, 0.5f);
  StepFrames(4, 0.125);
  EXPECT_NEAR(m->GetColor("_Color").a, 0.0f, 1e-4);
  EXPECT_NEAR(m->GetColor("_Color").r, 1.0f, 1e-4);  // fading keeps the colour
}

TEST_F(RenderTweens, CameraFieldOfViewAndSpriteFade) {
  Camera* cam = GameObject::Create("cam")->AddComponent<Camera>();
  cam->set_fieldOfView(60.0f);
  auto* sprite = GameObject::Create("s")->AddComponent<SpriteRenderer>();
  sprite->set_color(Color(1, 1, 1, 1));
  Tweens::DOFieldOfView(cam, 30.0f, 1.0f);
  Tweens::DOFade(sprite, 0.0f, 1.0f);
  StepFrames(4, 0.125);
  EXPECT_NEAR(cam->fieldOfView(), 45.0f, 1e-3);
  EXPECT_NEAR(sprite->color().a, 0.5f, 1e-4);
  EXPECT_TRUE(Tweens::IsTweening(cam));
  Object::DestroyImmediate(sprite->gameObject());
  // Four frames finish the camera's tween; the others show that it stays at its end.
  StepFrames(8, 0.125);  // the sprite's tween dies quietly
  EXPECT_NEAR(cam->fieldOfView(), 30.0f, 1e-3);
  // The cast picks the sprite overload. A null target gives an inert handle and an error, not a
  // crash.
  EXPECT_FALSE(Tweens::DOFade(static_cast<SpriteRenderer*>(nullptr), 0.0f, 1.0f).IsActive());
  EXPECT_TRUE(Logged(LogLevel::Error, "Tweens.DOFade: the target is null"));
}

}  // namespace
