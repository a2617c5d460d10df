/*
 * Checks how a rectangle's anchors, pivot, size delta and anchored position turn into world
 * corners, and how changes to one side show in the other. Most tests hang their rectangles under a
 * 400 x 200 parent at the origin, so the expected corners can be worked out by hand in the
 * parent's own coordinates. Setters take effect at once: the corners are read right after them,
 * with no frame stepped.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using namespace engine;
namespace ui = testing_support::ui;

class RectTransformTest : public testing_support::TestWorld {
 protected:
  // A 400 x 200 parent whose pivot sits at its lower left corner, at the origin.
  RectTransform* Parent() {
    // Ensure gives the object a RectTransform in place of its plain transform. With the pivot at
    // zero, a later change of size grows the parent right and up only.
    auto* p = RectTransform::Ensure(GameObject::Create("Parent"));
    p->set_pivot(Vector2(0.0f));
    p->set_sizeDelta(Vector2(400.0f, 200.0f));
    return p;
  }
};

// Compares x and y only; z is left out.
void ExpectCorner(const Vector3& got, float x, float y) {
  EXPECT_NEAR(got.x, x, 1e-3f);
  EXPECT_NEAR(got.y, y, 1e-3f);
}

TEST_F(RectTransformTest, AnchoringTable) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    float x0, y0, x1, y1;  // world corners: lower left, upper right
  };
  // Size is the anchor span plus sizeDelta, and the pivot sits at anchoredPosition from its point
  // in that span. "stretch both": 400 - 20 = 380 wide with its centre at 200, so x runs 10..390.
  // "stretch height, offset pivot": the anchor is at 0.25 * 400 = 100, moved by 5, so x runs
  // 105..165.
  const Case cases[] = {
      {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 150, 75, 250, 125},
      {"lower left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 10, 20, 110, 70},
      {"upper right corner, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -5}, {100, 50}, 290, 145, 390, 195},
      {"stretch both", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, 10, 20, 390, 180},
      {"stretch width at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 30}, 0, 160, 400, 190},
      {"stretch height, offset pivot", {0.25f, 0}, {0.25f, 1}, {0, 0.5f}, {5, 0}, {60, 0}, 105, 0, 165, 200},
  };
  RectTransform* parent = Parent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The zero position and size are placeholders; each value under test is set below.
    auto* rt = ui::MakeRect(c.what, parent, Vector2(0.0f), Vector2(0.0f));
    rt->set_anchorMin(c.anchorMin);
    rt->set_anchorMax(c.anchorMax);
    rt->set_pivot(c.pivot);
    rt->set_sizeDelta(c.sizeDelta);
    rt->set_anchoredPosition(c.anchoredPosition);
    auto corners = rt->GetWorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right.
    ExpectCorner(corners[0], c.x0, c.y0);
    ExpectCorner(corners[2], c.x1, c.y1);
    EXPECT_NEAR(rt->rect().width, c.x1 - c.x0, 1e-3f);
    EXPECT_NEAR(rt->rect().height, c.y1 - c.y0, 1e-3f);
  }
}

TEST_F(RectTransformTest, NestedChildrenFollowParentResizeAndMoves) {
  RectTransform* parent = Parent();
  auto* panel = ui::MakeRect("Panel", parent, Vector2(0.0f), Vector2(0.0f));
  panel->set_anchorMin(Vector2(0.0f));
  panel->set_anchorMax(Vector2(1.0f));
  panel->set_sizeDelta(Vector2(-40.0f, -40.0f));  // 20 inside on each side
  auto* badge = ui::MakeRect("Badge", panel, Vector2(0.0f), Vector2(20.0f, 20.0f));
  badge->set_anchorMin(Vector2(1.0f));
  badge->set_anchorMax(Vector2(1.0f));
  badge->set_pivot(Vector2(1.0f));
  // The panel spans (20, 20) to (380, 180), and the badge's pivot lies on its upper right corner.
  ExpectCorner(badge->GetWorldCorners()[2], 380.0f, 180.0f);

  // Only the parent changes; 600 - 20 = 580 and 300 - 20 = 280 must reach the badge through the
  // panel.
  parent->set_sizeDelta(Vector2(600.0f, 300.0f));  // the badge stays in the panel's corner
  ExpectCorner(badge->GetWorldCorners()[2], 580.0f, 280.0f);
  EXPECT_EQ(badge->anchoredPosition(), Vector2(0.0f));

  // The whole tree shifts by (100, 50): 580 + 100 = 680, 280 + 50 = 330.
  parent->set_localPosition(Vector3(100.0f, 50.0f, 0.0f));
  ExpectCorner(badge->GetWorldCorners()[2], 680.0f, 330.0f);

  // Moving by the pose shows in the anchored position.
  badge->set_localPosition(badge->localPosition() + Vector3(-5.0f, -6.0f, 2.0f));
  EXPECT_NEAR(badge->anchoredPosition().x, -5.0f, 1e-4f);
  EXPECT_NEAR(badge->anchoredPosition().y, -6.0f, 1e-4f);
  EXPECT_NEAR(badge->anchoredPosition3D().z, 2.0f, 1e-4f);
}

TEST_F(RectTransformTest, OffsetsAndSizeWithCurrentAnchors) {
  RectTransform* parent = Parent();
  auto* rt = ui::MakeRect("R", parent, Vector2(0.0f), Vector2(0.0f));
  rt->set_anchorMin(Vector2(0.0f));
  rt->set_anchorMax(Vector2(1.0f));
  // offsetMin is measured from the lower left anchor and offsetMax from the upper right one, so
  // the far corner is at 400 - 30 = 370, 200 - 40 = 160.
  rt->set_offsetMin(Vector2(10.0f, 20.0f));
  rt->set_offsetMax(Vector2(-30.0f, -40.0f));
  auto c = rt->GetWorldCorners();
  ExpectCorner(c[0], 10.0f, 20.0f);
  ExpectCorner(c[2], 370.0f, 160.0f);
  EXPECT_EQ(rt->offsetMin(), Vector2(10.0f, 20.0f));
  EXPECT_EQ(rt->offsetMax(), Vector2(-30.0f, -40.0f));

  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100.0f);
  EXPECT_NEAR(rt->rect().width, 100.0f, 1e-4f);
  // The anchors still span the 400 wide parent, so a width of 100 is stored as 100 - 400 = -300.
  EXPECT_NEAR(rt->sizeDelta().x, -300.0f, 1e-4f);

  // The top edge lies 5 below the parent's 200, at 195, and the bottom 50 lower, at 145.
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5.0f, 50.0f);
  c = rt->GetWorldCorners();
  EXPECT_NEAR(c[2].y, 195.0f, 1e-3f);
  EXPECT_NEAR(c[0].y, 145.0f, 1e-3f);
}

TEST_F(RectTransformTest, InstallingKeepsPoseAndCopiesKeepTheirPlace) {
  GameObject* go = GameObject::Create("Plain");
  go->transform()->set_localPosition(Vector3(7.0f, 8.0f, 9.0f));
  RectTransform* rt = RectTransform::Ensure(go);
  EXPECT_EQ(rt->localPosition(), Vector3(7.0f, 8.0f, 9.0f));
  EXPECT_EQ(rt->anchoredPosition(), Vector2(7.0f, 8.0f));
  // A second call returns the same component, so Ensure can be called on any object without harm
  // to its layout.
  EXPECT_EQ(RectTransform::Ensure(go), rt);

  RectTransform* parent = Parent();
  auto* child = ui::MakeRect("Child", parent, Vector2(10.0f, 10.0f), Vector2(20.0f, 20.0f));
  // Anchors away from the centre make the copy prove that it took over the anchors as well as the
  // position.
  child->set_anchorMin(Vector2(1.0f));
  child->set_anchorMax(Vector2(1.0f));
  GameObject* copy = Instantiate(child->gameObject(), parent);
  auto* crt = dynamic_cast<RectTransform*>(copy->transform());
  ASSERT_NE(crt, nullptr);
  EXPECT_EQ(crt->anchoredPosition(), child->anchoredPosition());
  EXPECT_EQ(crt->GetWorldCorners()[0], child->GetWorldCorners()[0]);
}

TEST_F(RectTransformTest, NonFiniteValuesAreRefused) {
  auto* rt = RectTransform::Ensure(GameObject::Create("R"));
  // One bad component refuses the whole vector: the valid 3 is dropped too and the size stays at
  // the default 100 x 100.
  rt->set_sizeDelta(Vector2(std::nanf(""), 3.0f));
  EXPECT_TRUE(Logged(LogLevel::Error, "sizeDelta is not a finite number"));
  EXPECT_EQ(rt->sizeDelta(), Vector2(100.0f, 100.0f));
}

}  // namespace
