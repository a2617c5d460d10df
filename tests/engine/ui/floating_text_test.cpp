/*
 * Plays floating texts on a 200 x 400 screen and checks their life from show to reuse. The fixture
 * sets up a main camera and a manager with one style; the tests then step frames by hand, so a
 * text's age is frames times 0.04 s. Ended labels return to a pool, so later counts depend on the
 * calls before them.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/floating_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "testing/test_world.h"

namespace {

using namespace engine;

class FloatingTexts : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Screen::SetResolution(200, 400);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->set_tag("MainCamera");
    // Ten units back along z puts the world origin in the middle of the view, at x = 100 on
    // screen.
    cam->transform()->set_position(Vector3(0, 0, -10));
    cam->AddComponent<Camera>();
    manager = GameObject::Create("Floating")->AddComponent<FloatingTextManager>();
    FloatingTextStyle coins;
    coins.color = Color(1, 0.8f, 0, 1);
    coins.rise = 1.0f;
    coins.duration = 1.0f;
    coins.fadeStart = 0.5f;
    manager->styles = {coins};
  }
  FloatingTextManager* manager = nullptr;
};

TEST_F(FloatingTexts, RisesFadesAndGoesBackToThePool) {
  ASSERT_TRUE(FloatingTextManager::present());
  int finished = 0;
  manager->OnTextFinished.Add([&](FloatingText*) { ++finished; });
  FloatingText* f = manager->Show(0, Vector3(0, 0, 0), "+25");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->label()->text(), "+25");
  auto* rt = dynamic_cast<RectTransform*>(f->transform());
  const float y0 = rt->anchoredPosition().y;
  EXPECT_NEAR(rt->anchoredPosition().x, 100.0f, 0.5f) << "at the point's place on screen";
  StepFrames(10, 0.04);  // 0.4 s: risen, not yet fading
  EXPECT_GT(rt->anchoredPosition().y, y0 + 10.0f);
  EXPECT_FLOAT_EQ(f->label()->color().a, 1.0f);
  StepFrames(10, 0.04);  // 0.8 s: fading
  // Alpha falls from 1 at fadeStart to 0 at the end: (1 - 0.8) / (1 - 0.5) = 0.4.
  EXPECT_NEAR(f->label()->color().a, 0.4f, 0.05f);
  EXPECT_EQ(manager->activeCount(), 1);
  // 26 frames in all make 1.04 s, just past the duration.
  StepFrames(6, 0.04);  // past 1 s
  EXPECT_EQ(manager->activeCount(), 0);
  EXPECT_FALSE(f->gameObject()->activeSelf());
  EXPECT_EQ(finished, 1);
  // The next text reuses the label.
  FloatingText* again = manager->Show(0, Vector3(1, 1, 0), "+5", Color(1, 1, 1, 1));
  EXPECT_EQ(again, f);
  EXPECT_EQ(manager->pooledCount(), 1);
  // The first label is still in use, so a second is made; pooledCount includes labels on show.
  manager->Show(0, Vector3(0, 0, 0), "+1");
  EXPECT_EQ(manager->pooledCount(), 2);
  manager->HideAll();
  EXPECT_EQ(manager->activeCount(), 0);
  // HideAll also raises the event, once for each of the two texts on show: 1 + 2 = 3.
  EXPECT_EQ(finished, 3);
}

TEST_F(FloatingTexts, AnUnknownStyleShowsNothing) {
  EXPECT_EQ(manager->Show(3, Vector3(0), "x"), nullptr);
  EXPECT_TRUE(Logged(LogLevel::Error, "FloatingTextManager: no style 3 (there are 1)"));
  EXPECT_EQ(manager->pooledCount(), 0);
  Object::DestroyImmediate(manager->gameObject());
  EXPECT_FALSE(FloatingTextManager::present());
}

}  // namespace
