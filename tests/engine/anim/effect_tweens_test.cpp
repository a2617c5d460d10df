/*
 * Runs two tweens on a mesh outline, its width and its colour, halfway through and then destroys
 * the object under them. The remaining frames check that the tweens end without an error.
 */
#include <gtest/gtest.h>

#include "engine/anim/effect_tweens.h"
#include "engine/anim/tweens.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/mesh_outline.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

class EffectTweens : public testing_support::TestWorld {};

TEST_F(EffectTweens, OutlineWidthAndColourTweenAndDieWithTheOutline) {
  Time::set_fixedDeltaTime(0.0f);
  auto* outline = GameObject::Create("Item")->AddComponent<MeshOutline>();
  outline->set_outlineWidth(4.0f);
  Tweens::DOOutlineWidth(outline, 0.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::DOOutlineColor(outline, Color(1, 1, 1, 1), 1.0f).SetEase(Ease::Linear);
  // Half of the 1 s tweens: width 4 is down to 2.
  StepFrames(4, 0.125);
  EXPECT_NEAR(outline->outlineWidth(), 2.0f, 1e-4);
  EXPECT_NEAR(outline->outlineColor().g, 0.5f, 1e-4);
  EXPECT_TRUE(Tweens::IsTweening(outline));
  Object::DestroyImmediate(outline->gameObject());
  // One more second, well past the tweens' planned end.
  StepFrames(8, 0.125);  // nothing to write to: quietly gone
  EXPECT_EQ(Count(LogLevel::Error), 0);
}

}  // namespace
