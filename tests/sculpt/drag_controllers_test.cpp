/*
 * Plays scripted pointer input against three drag components and checks where objects end up and
 * which events fire. Input is injected first and takes effect in the following Step, so each
 * press, move and release is paired with at least one frame. World targets are turned into screen
 * points through a camera looking straight down, which lets the expected results be written as
 * ground coordinates. The swipe test works in pixels on a 1000 by 1000 screen instead, where 10
 * pixels are 1 % of either side.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "sculpt/drag_interceptor.h"
#include "sculpt/drag_rotate.h"
#include "sculpt/draggable.h"
#include "sculpt/plane_draggable.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// A main camera looking down on the ground plane (y = 0) from above, so
// that screen x and y map to world x and z.
class DragControllersTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::Screen::SetResolution(1000, 1000);
    GameObject* go = GameObject::Create("Main Camera");
    // No test hands this camera to a component, so the tag is what marks it as the main one.
    go->set_tag("MainCamera");
    go->transform()->SetPositionAndRotation(Vector3(0, 10, 0), engine::Quat::Euler(90, 0, 0));
    cam = go->AddComponent<engine::Camera>();
  }
  // The screen point of a world point on the ground.
  Vector2 ScreenOf(const Vector3& p) {
    // The z of the result is the depth from the camera, which a pointer position has no use for.
    const Vector3 s = cam->WorldToScreenPoint(p);
    return Vector2(s.x, s.y);
  }
  engine::Camera* cam = nullptr;
};

TEST_F(DragControllersTest, DraggableHonoursTheDistanceLimitAndConstraintsWithElasticity) {
  struct Case {
    float elasticity;
    Vector3 finger;
    bool constraint;
    Vector3 expected;
    const char* what;
  };
  // The finger at 3 overshoots the limit of 1 by 2, so elasticity 0.5 leaves 1 + 0.5 * 2 = 2. On
  // the constraint plane 0.8 overshoots 0.5 by 0.3, which leaves 0.5 + 0.15 = 0.65. That finger is
  // about 0.94 from the start, inside the distance limit, so the plane alone decides the result.
  const Case cases[] = {
      {0.0f, {3, 0, 0}, false, {1, 0, 0}, "held at the largest distance"},
      {0.5f, {3, 0, 0}, false, {2, 0, 0}, "half the overshoot remains"},
      {0.0f, {0.5f, 0, 0.8f}, true, {0.5f, 0, 0.5f}, "held on the constraint plane"},
      {0.5f, {0.5f, 0, 0.8f}, true, {0.5f, 0, 0.65f}, "rises half the overshoot"},
  };
  for (const Case& c : cases) {
    GameObject* go = GameObject::Create("can");
    Draggable* d = go->AddComponent<Draggable>();
    d->plane.normal = Vector3(0, 1, 0);
    d->elasticity = c.elasticity;
    d->maxDistanceToStartPosition = 1.0f;
    if (c.constraint) {
      Draggable::SerializablePlane top;
      top.position = Vector3(0, 0, 0.5f);
      top.normal = Vector3(0, 0, 1);
      d->planeConstraints = {top};
    }
    int starts = 0;
    d->OnDragStart.Add([&] { ++starts; });
    Step();  // Start: the start position
    engine::Input::InjectPointerDown(0, ScreenOf(Vector3(0.0f)));
    Step();
    // The drag callback is called by hand. The first call comes with the finger still on the
    // object's origin, the second after the move, and together they may raise only one start
    // event.
    d->OnMouseDrag();
    engine::Input::InjectPointerMove(0, ScreenOf(c.finger));
    Step();
    d->OnMouseDrag();
    EXPECT_EQ(starts, 1) << c.what;
    EXPECT_NEAR(engine::Vec3::Distance(go->transform()->position(), c.expected), 0.0f, 1e-3f) << c.what;
    int ends = 0;
    d->OnDragEnd.Add([&] { ++ends; });
    engine::Input::InjectPointerUp(0, ScreenOf(c.finger));
    Step();
    Step();
    EXPECT_EQ(ends, 1) << c.what;
    engine::Object::DestroyImmediate(go);
  }
}

TEST_F(DragControllersTest, PlaneDraggableSnapsNearItsEndAndOtherwiseGlidesBack) {
  GameObject* end = GameObject::Create("end");
  end->transform()->SetPositionAndRotation(Vector3(0, 0, 2), engine::Quat::Euler(0, 45, 0));
  // The two misses lie on either side of the snap distance: 0.09 must snap and 0.2 must not.
  for (float miss : {0.09f, 0.2f}) {
    GameObject* go = GameObject::Create("deco");
    PlaneDraggable* p = go->AddComponent<PlaneDraggable>();
    p->endPosition = end->transform();
    p->startPosition = Vector3(0.0f);
    p->offset = Vector3(0.0f);
    p->Init();
    engine::Input::InjectPointerDown(0, ScreenOf(Vector3(0.0f)));
    Step();
    EXPECT_TRUE(p->isDragging());
    engine::Input::InjectPointerMove(0, ScreenOf(Vector3(0, 0, 2.0f - miss)));
    Step();
    engine::Input::InjectPointerUp(0, ScreenOf(Vector3(0, 0, 2.0f - miss)));
    Step();
    if (miss < 0.1f) {
      EXPECT_TRUE(p->isSnapped());
      EXPECT_NEAR(go->transform()->position().z, 2.0f, 1e-4f);
      EXPECT_LT(engine::Quat::Angle(go->transform()->rotation(), end->transform()->rotation()), 0.01f);
    } else {
      EXPECT_FALSE(p->isSnapped());
      const float z = go->transform()->position().z;
      // The start is the origin, so z is the whole distance left to go. Taking z after the release
      // frame makes the check independent of how far that frame has already moved it: a z of 1.0
      // would have to become 0.65.
      Step();
      EXPECT_NEAR(go->transform()->position().z, z * 0.65f, 1e-3f) << "35 % of the way back per frame";
    }
    // A decoration spin stops it and blocks new drags until it ends.
    DragRotate::OnStartDrag.Raise();
    engine::Input::InjectPointerDown(0, ScreenOf(Vector3(0.0f)));
    Step();
    EXPECT_FALSE(p->isDragging());
    DragRotate::OnEndDrag.Raise();
    engine::Input::InjectPointerUp(0, ScreenOf(Vector3(0.0f)));
    Step();
    engine::Object::DestroyImmediate(go);
  }
}

TEST_F(DragControllersTest, DragInterceptorFiresForAQuickSwipeAlongItsAxisOnly) {
  engine::Canvas* canvas = testing_support::ui::MakeCanvas("Canvas", 0, false);
  // A strip along the bottom fifth of the screen.
  engine::RectTransform* rect =
      testing_support::ui::MakeRect("Strip", canvas->transform(), Vector2(0, -400), Vector2(1000, 200));
  // The strip is centred 400 below the middle and is 200 high, so it covers screen y from 0 to
  // 200. A press at y = 100 is inside it and one at y = 900 is not.
  DragInterceptor* interceptor = rect->gameObject()->AddComponent<DragInterceptor>();
  int fired = 0;
  interceptor->OnDrag.Add([&](Vector2, Vector2) { ++fired; });
  Step();
  // Up by 3 % of the height, 1 % sideways, within half a second: fires once.
  engine::Input::InjectPointerDown(0, Vector2(500, 100));
  Step();
  engine::Input::InjectPointerMove(0, Vector2(510, 130));
  Step();
  // Another 3 % in the same press would qualify again, so the count of one shows that a press
  // fires at most once.
  engine::Input::InjectPointerMove(0, Vector2(510, 160));
  Step();
  EXPECT_EQ(fired, 1);
  engine::Input::InjectPointerUp(0, Vector2(510, 160));
  Step();
  // Too slow: after the time is up nothing fires.
  engine::Input::InjectPointerDown(0, Vector2(500, 100));
  Step();
  StepSeconds(0.6);
  // 5 % of the height is more than the swipe that fired above, so only the elapsed time can hold
  // it back.
  engine::Input::InjectPointerMove(0, Vector2(500, 150));
  Step();
  EXPECT_EQ(fired, 1);
  engine::Input::InjectPointerUp(0, Vector2(500, 150));
  Step();
  // Started outside the strip: nothing.
  engine::Input::InjectPointerDown(0, Vector2(500, 900));
  Step();
  engine::Input::InjectPointerMove(0, Vector2(500, 950));
  Step();
  EXPECT_EQ(fired, 1);
}

}  // namespace
