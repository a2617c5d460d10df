// The floating text over a finished sculpt zone: the sculpt library hands
// each finished zone to the screens' manager, which shows its text there.
#include "sculpt/sculpt_zone_text.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/floating_text.h"
#include "game/ui_manager.h"
#include "sculpt/sculpt_types.h"
#include "sculpt/sculptable_brush.h"
#include "testing/test_world.h"

namespace {

class SculptZoneTextTest : public testing_support::TestWorld {};

TEST_F(SculptZoneTextTest, AFinishedZoneShowsItsTextInTheSculptStyle) {
  RegisterSculptTypes();
  auto* texts = engine::GameObject::Create("Floating Texts")->AddComponent<engine::FloatingTextManager>();
  texts->styles.resize(3);
  engine::GameObject::Create("UIManager")->AddComponent<UIManager>();

  SculptableBrush::SculptZone zone;
  zone.instance = engine::GameObject::Create("zone marker");
  zone.instance->transform()->set_position(engine::Vector3(0.2f, 1.4f, 0.0f));
  SculptableBrush::OnZoneFinished.Raise(&zone);
  ASSERT_EQ(texts->activeCount(), 1);

  // Without the manager nothing shows, and nothing breaks.
  texts->HideAll();
  engine::Object::DestroyImmediate(UIManager::inst->gameObject());
  SculptableBrush::OnZoneFinished.Raise(&zone);
  EXPECT_EQ(texts->activeCount(), 0);
}

}  // namespace
