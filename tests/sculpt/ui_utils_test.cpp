/*
 * Asks UIUtils::HitsUI about screen points in three settings: with nothing to ask, with an
 * installed callback, and with an event system over a real canvas. The callback is static state
 * that outlives a test, so the fixture installs an empty one afterwards.
 */
#include "sculpt/ui_utils.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using engine::Vector2;

class UIUtilsTest : public testing_support::TestWorld {
 protected:
  void TearDown() override {
    // The callback installed below captures a local vector by reference. Clearing it here also
    // covers a test that leaves early through a failed ASSERT, before its own reset.
    UIUtils::SetUiRaycaster({});
    TestWorld::TearDown();
  }
};

TEST_F(UIUtilsTest, NothingCountsAsUIWithoutAnEventSystem) {
  EXPECT_FALSE(UIUtils::HasUiRaycaster());
  EXPECT_FALSE(UIUtils::HitsUI(Vector2(10.0f, 10.0f)));
  EXPECT_EQ(Count(engine::LogLevel::Error), 0);
}

TEST_F(UIUtilsTest, AsksTheInstalledRaycasterAtTheScreenPoint) {
  // A button over the lower 200 pixels of the screen.
  std::vector<Vector2> asked;
  UIUtils::SetUiRaycaster([&](const Vector2& p) {
    asked.push_back(p);
    return p.y < 200.0f;
  });
  EXPECT_TRUE(UIUtils::HasUiRaycaster());
  EXPECT_TRUE(UIUtils::HitsUI(Vector2(500.0f, 120.0f)));
  EXPECT_FALSE(UIUtils::HitsUI(Vector2(500.0f, 1200.0f)));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], Vector2(500.0f, 120.0f));
  EXPECT_EQ(asked[1], Vector2(500.0f, 1200.0f));

  UIUtils::SetUiRaycaster({});
  EXPECT_FALSE(UIUtils::HitsUI(Vector2(500.0f, 120.0f)));
  // The count staying at 2 shows that the cleared callback was not asked again.
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(UIUtilsTest, AsksTheEventSystemWhenNothingIsInstalled) {
  namespace ui = testing_support::ui;
  ui::MakeEventSystem();
  engine::Canvas* canvas = ui::MakeCanvas();
  ui::MakeRect("Button", canvas->transform(), Vector2(0.0f), Vector2(300.0f, 200.0f))
      ->gameObject()
      ->AddComponent<engine::Image>();
  Step();
  Vector2 center;
  ASSERT_TRUE(ui::ScreenCenter("Button", center));
  EXPECT_TRUE(UIUtils::HitsUI(center));
  // The corner point lies outside the button, so an event system alone does not make a point count
  // as UI.
  EXPECT_FALSE(UIUtils::HitsUI(Vector2(5.0f, 5.0f)));
}

}  // namespace
