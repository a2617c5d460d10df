/*
 * Checks how canvases size and place themselves: the scale factor the scaler derives from the
 * screen, the rectangle that results, and what is drawn when a canvas has no area. Most tests
 * change the screen or a setting, call ForceUpdateCanvases and only then read scale or corners,
 * since those reflect the last update. The zero-size test steps whole frames instead, because it
 * looks at drawn graphics and logged errors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using namespace engine;
namespace ui = testing_support::ui;

class CanvasTest : public testing_support::TestWorld {};

TEST_F(CanvasTest, ScalerOnPhoneShapes) {
  struct Case {
    int w, h;
    float match;
    float scale;  // expected scale factor
  };
  // The expected scale is (w / 1125)^(1 - match) * (h / 2436)^match. For 1440 x 2960 at 0.5 the
  // ratios are 1.28 and 1.2151, giving 1.2471. A plain average would give 1.2476, which the
  // tolerance of 1e-4 tells apart.
  const Case cases[] = {
      {1125, 2436, 0.0f, 1.0f},                              // the reference phone
      {750, 1334, 0.0f, 750.0f / 1125.0f},                   // narrower, matching the width
      {1080, 1920, 1.0f, 1920.0f / 2436.0f},                 // matching the height
      {1440, 2960, 0.5f, std::sqrt(1440.0f / 1125.0f * 2960.0f / 2436.0f)},  // halfway, in log space
      {2048, 1536, 0.0f, 2048.0f / 1125.0f},                 // a tablet on its side
  };
  Canvas* canvas = ui::MakeCanvas();
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ASSERT_TRUE(Screen::SetResolution(c.w, c.h));
    scaler->set_matchWidthOrHeight(c.match);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    RectTransform* rt = canvas->rectTransform();
    // The canvas covers the screen: its corners are the screen's corners.
    auto corners = rt->GetWorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right.
    EXPECT_NEAR(corners[0].x, 0.0f, 1e-2f);
    EXPECT_NEAR(corners[0].y, 0.0f, 1e-2f);
    EXPECT_NEAR(corners[2].x, static_cast<float>(c.w), 1e-2f);
    EXPECT_NEAR(corners[2].y, static_cast<float>(c.h), 1e-2f);
    // The rectangle is in canvas units, not pixels: a 750 pixel screen at scale 2/3 is still 1125
    // units wide.
    EXPECT_NEAR(rt->rect().width * canvas->scaleFactor(), static_cast<float>(c.w), 1e-2f);
  }
  // Expand and shrink pick the smaller and the larger ratio.
  ASSERT_TRUE(Screen::SetResolution(1125, 1218));
  // The width ratio is 1125 / 1125 = 1 and the height ratio 1218 / 2436 = 0.5. The match value is
  // still 0 from the last case, which would give 1, so a result of 0.5 shows that the mode
  // decides.
  scaler->set_screenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-5f);
  scaler->set_screenMatchMode(CanvasScaler::ScreenMatchMode::Shrink);
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-5f);
}

TEST_F(CanvasTest, AnchoredElementSticksToScreenCornerAcrossShapes) {
  Canvas* canvas = ui::MakeCanvas();
  auto* badge = ui::MakeRect("Badge", canvas->transform(), Vector2(-20.0f, -20.0f), Vector2(100.0f, 100.0f));
  // With anchors and pivot all at (1, 1), the position (-20, -20) is the offset of the badge's
  // upper right corner from the canvas's. At scale 1 that corner lands on (1105, 2416).
  badge->set_anchorMin(Vector2(1.0f));
  badge->set_anchorMax(Vector2(1.0f));
  badge->set_pivot(Vector2(1.0f));
  for (auto [w, h] : {std::pair{1125, 2436}, std::pair{562, 1218}}) {
    ASSERT_TRUE(Screen::SetResolution(w, h));
    Canvas::ForceUpdateCanvases();
    float s = canvas->scaleFactor();
    auto c = badge->GetWorldCorners();
    EXPECT_NEAR(c[2].x, w - 20.0f * s, 0.05f);
    EXPECT_NEAR(c[2].y, h - 20.0f * s, 0.05f);
    EXPECT_NEAR(c[2].x - c[0].x, 100.0f * s, 0.05f);
  }
}

TEST_F(CanvasTest, CameraCanvasFillsTheViewAtPlaneDistance) {
  ASSERT_TRUE(Screen::SetResolution(400, 800));
  GameObject* camGo = GameObject::Create("Camera");
  auto* cam = camGo->AddComponent<Camera>();
  // Moving the camera off the origin shows that the canvas is placed relative to it.
  camGo->transform()->set_position(Vector3(1.0f, 2.0f, -10.0f));
  Canvas* canvas = ui::MakeCanvas("CameraCanvas", 0, false);
  canvas->set_renderMode(RenderMode::ScreenSpaceCamera);
  canvas->set_worldCamera(cam);
  canvas->set_planeDistance(5.0f);
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(canvas->eventCamera(), cam);
  auto corners = canvas->rectTransform()->GetWorldCorners();
  // Projecting the corners back through the camera tests the canvas's size and distance together;
  // z is the depth in front of the camera.
  Vector3 lowerLeft = cam->WorldToScreenPoint(corners[0]);
  Vector3 upperRight = cam->WorldToScreenPoint(corners[2]);
  EXPECT_NEAR(lowerLeft.x, 0.0f, 0.1f);
  EXPECT_NEAR(lowerLeft.y, 0.0f, 0.1f);
  EXPECT_NEAR(upperRight.x, 400.0f, 0.1f);
  EXPECT_NEAR(upperRight.y, 800.0f, 0.1f);
  EXPECT_NEAR(lowerLeft.z, 5.0f, 1e-3f);
}

TEST_F(CanvasTest, ZeroSizeCanvasIsLoggedAndDrawsNothing) {
  ASSERT_TRUE(Screen::SetResolution(64, 64));
  Canvas* canvas = ui::MakeCanvas("Flat", 0, false);
  canvas->set_renderMode(RenderMode::WorldSpace);
  canvas->rectTransform()->set_sizeDelta(Vector2(0.0f, 50.0f));
  // The image has a real size of its own, so a count of zero drawn graphics comes from the flat
  // canvas.
  auto* img = ui::MakeRect("Img", canvas->transform(), Vector2(32.0f, 32.0f), Vector2(20.0f, 20.0f))
                  ->gameObject()
                  ->AddComponent<Image>();
  (void)img;
  Step(2);
  EXPECT_TRUE(Logged(LogLevel::Error, "Canvas 'Flat': the canvas has no area"));
  EXPECT_EQ(UISystem::graphicsDrawnLastFrame(), 0);
  // A scaler with a zero reference resolution falls back to 1, logged once.
  Canvas* scaled = ui::MakeCanvas("Scaled");
  scaled->GetComponent<CanvasScaler>()->set_referenceResolution(Vector2(0.0f));
  Step(3);
  EXPECT_FLOAT_EQ(scaled->scaleFactor(), 1.0f);
  // One error is from the flat canvas and one from the scaler, over five steps in total, so
  // neither is repeated each frame.
  EXPECT_EQ(Count(LogLevel::Error), 2) << CapturedText();
}

}  // namespace
