/*
 * Feeds made-up pointer events to a ScreenPainter and reads the paint texture back to see where
 * colour landed. The fixture puts a camera 2 units in front of a 2 x 2 item on a 200 x 200 screen,
 * and its helpers build the item and the painter. Tests inject an event, call Step so that a frame
 * takes it in, and only then inject the next one. Expected texels come from the screen position:
 * at depth 2 the view spans about 2.31 units, and the item has 32 texels per unit.
 */
#include "engine/paint/screen_painter.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "paint_fixture.h"

namespace paint_tests {
namespace {

using engine::LogLevel;
using engine::PaintDrawMode;

class ScreenPainterTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    engine::Screen::SetResolution(200, 200);
    // Looking along +z at a 2 x 2 item from 2 units away.
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    // No test hands the painter a camera, so the tag is what marks this one as the main camera.
    cam->set_tag("MainCamera");
    cam->transform()->set_position(Vector3(0, 0, -2));
    camera = cam->AddComponent<engine::Camera>();
    camera->set_fieldOfView(60.0f);
  }

  engine::PaintTarget* Item(const char* name = "Item") {
    engine::GameObject* go = Paintable(QuadMesh(2.0f), name);
    // The collider gets the very mesh that the filter holds, so a hit point and the texel under it
    // belong to the same surface.
    go->AddComponent<engine::MeshCollider>()->set_sharedMesh(go->GetComponent<engine::MeshFilter>()->sharedMesh());
    return AddTarget(go);
  }

  engine::ScreenPainter* Painter(float radius, PaintDrawMode mode = PaintDrawMode::ConnectedPoints) {
    engine::GameObject* go = engine::GameObject::Create("Painter");
    go->AddComponent<engine::SpherePainter>()->brush.radius = radius;
    auto* painter = go->AddComponent<engine::ScreenPainter>();
    painter->drawMode = mode;
    return painter;
  }

  // One finger across the screen in a single frame, then lifted.
  void FastSwipe(Vector2 from, Vector2 to) {
    // The Step after the press gives the stroke a start point; the move then covers the whole
    // distance in one frame, leaving the painter to fill what lies between.
    engine::Input::InjectPointerDown(0, from);
    Step();
    engine::Input::InjectPointerMove(0, to);
    Step();
    engine::Input::InjectPointerUp(0, to);
    Step();
  }

  // Set anew in SetUp; tests use it to turn a screen point into a point on the item.
  engine::Camera* camera = nullptr;
};

TEST_F(ScreenPainterTest, AFastStrokeLeavesAContinuousLineUnderTheFinger) {
  for (PaintDrawMode mode : {PaintDrawMode::ConnectedPoints, PaintDrawMode::TextureCoordinates}) {
    SCOPED_TRACE(static_cast<int>(mode));
    engine::PaintTarget* target = Item();
    // Both radii come to 1.6 texels: 0.05 units times 32 texels per unit, or 0.025 of the 64-texel
    // width.
    engine::ScreenPainter* painter = Painter(mode == PaintDrawMode::ConnectedPoints ? 0.05f : 0.025f, mode);
    FastSwipe(Vector2(30, 100), Vector2(170, 100));
    // The swipe's ends on the item, in texels of the 64 x 64 paint.
    const Vector3 a = camera->ScreenToWorldPoint(Vector3(30, 100, 2));
    const Vector3 b = camera->ScreenToWorldPoint(Vector3(170, 100, 2));
    // Screen x 30 is world x -0.81, texel 6, and 170 is texel 57. Moving one texel inward at each
    // end gives 7 to 56, clear of the brush's rim.
    const int x0 = static_cast<int>((a.x + 1.0f) * 32.0f) + 1, x1 = static_cast<int>((b.x + 1.0f) * 32.0f) - 1;
    ASSERT_LT(x0, 16);
    ASSERT_GT(x1, 48);
    for (int x = x0; x <= x1; ++x) EXPECT_GT(Texel(target, x, 32).a, 200) << x;
    // Nothing far off the line, nothing past its ends.
    EXPECT_EQ(Texel(target, 32, 50).a, 0);
    EXPECT_EQ(Texel(target, x0 - 5, 32).a, 0);
    EXPECT_FALSE(painter->HasOpenStroke(0));
    // The next mode needs an unpainted item and a single painter, so this pair goes at once.
    engine::Object::DestroyImmediate(painter->gameObject());
    engine::Object::DestroyImmediate(target->gameObject());
  }
}

TEST_F(ScreenPainterTest, ALiftedFingerIsNotJoinedToTheNextTouch) {
  engine::PaintTarget* target = Item();
  Painter(0.05f);
  for (float x : {40.0f, 160.0f}) {
    engine::Input::InjectPointerDown(0, Vector2(x, 100));
    Step();
    engine::Input::InjectPointerUp(0, Vector2(x, 100));
    Step();
  }
  // Screen x 40 and 160 fall on texels 9 and 54 of the item's 64.
  EXPECT_GT(Texel(target, 9, 32).a, 200);
  EXPECT_GT(Texel(target, 54, 32).a, 200);
  EXPECT_EQ(Texel(target, 32, 32).a, 0);
}

TEST_F(ScreenPainterTest, FingersThatStartOverTheUiAreNotPainted) {
  // The finger goes down at y 40, inside the UI strip below 50, and then moves to the item's
  // centre. Where it started decides, so even the part over the item stays unpainted.
  engine::PaintInputManager::SetOverUiTest([](const Vector2& p) { return p.y < 50.0f; });
  engine::PaintTarget* target = Item();
  Painter(0.05f);
  engine::Input::InjectPointerDown(0, Vector2(100, 40));
  Step();
  engine::Input::InjectPointerMove(0, Vector2(100, 100));
  Step();
  engine::Input::InjectPointerUp(0, Vector2(100, 100));
  Step();
  // The test function is set through a static call and not on this painter, so it is taken out
  // again here.
  engine::PaintInputManager::SetOverUiTest({});
  EXPECT_EQ(PaintedCount(target), 0);
}

TEST_F(ScreenPainterTest, TheTouchOffsetPaintsAboveTheFingerByTheScreensDpi) {
  engine::Input::set_dpi(400.0f);
  engine::PaintTarget* target = Item();
  engine::ScreenPainter* painter = Painter(0.04f);
  painter->touchOffset = 40.0f;  // 20 pixels at 400 dpi
  engine::Input::InjectPointerDown(0, Vector2(100, 100));
  Step();
  engine::Input::InjectPointerUp(0, Vector2(100, 100));
  Step();
  // Pixel 120 is world y 0.23, which is texel row 39. The brush reaches 1.3 texels, so row 32
  // under the finger itself must stay empty.
  const Vector3 p = camera->ScreenToWorldPoint(Vector3(100, 120, 2));
  const int y = static_cast<int>((p.y + 1.0f) * 32.0f);
  EXPECT_GT(Texel(target, 32, y).a, 0);
  EXPECT_EQ(Texel(target, 32, 32).a, 0);
}

TEST_F(ScreenPainterTest, AHitOnAnObjectWithoutAPaintTargetIsLoggedOnce) {
  engine::GameObject* wall = Paintable(QuadMesh(2.0f), "Wall");
  wall->AddComponent<engine::MeshCollider>()->set_sharedMesh(wall->GetComponent<engine::MeshFilter>()->sharedMesh());
  Painter(0.05f);
  FastSwipe(Vector2(30, 100), Vector2(170, 100));
  // A second, separate stroke over the same wall must not bring a second error.
  FastSwipe(Vector2(30, 90), Vector2(170, 90));
  EXPECT_TRUE(Logged(LogLevel::Error, "ScreenPainter on 'Painter': 'Wall' has no paint target; nothing is painted there"));
  EXPECT_EQ(Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace paint_tests
