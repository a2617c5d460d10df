/*
 * Lays out rows, lists and grids and scrolls a view by simulated touches, checking the resulting
 * rectangles. The layout tests set up a group with children, call ForceUpdateCanvases and only
 * then read the rectangles; each later change needs that call again. The scroll test steps frames
 * instead, because dragging, inertia and the elastic return play out over time.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/horizontal_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/vertical_layout_group.h"
#include "testing/test_world.h"
#include "testing/ui/ui_helpers.h"

namespace {

using namespace engine;
namespace ui = testing_support::ui;

class ScrollLayoutTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    ASSERT_TRUE(Screen::SetResolution(1125, 2436));
    canvas = ui::MakeCanvas();
  }
  // Makes a child whose wishes come from its LayoutElement; the 10 x 10 rectangle is only a start
  // that the group overwrites. A negative flexW means no wish for spare width.
  RectTransform* Child(RectTransform* parent, const char* name, float prefW, float prefH, float flexW = -1.0f) {
    RectTransform* rt = ui::MakeRect(name, parent, Vector2(0.0f), Vector2(10.0f, 10.0f));
    auto* le = rt->gameObject()->AddComponent<LayoutElement>();
    le->set_preferredWidth(prefW);
    le->set_preferredHeight(prefH);
    le->set_flexibleWidth(flexW);
    return rt;
  }
  Canvas* canvas = nullptr;
};

TEST_F(ScrollLayoutTest, HorizontalGroupSizesAndPlacesChildren) {
  RectTransform* row = ui::MakeRect("Row", canvas->transform(), Vector2(0.0f), Vector2(500.0f, 100.0f));
  auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  h->set_padding(RectOffset(10, 20, 5, 5));
  h->set_spacing(10.0f);
  // Without this the spare width would not go to B alone, the only child with a flexible width.
  h->set_childForceExpandWidth(false);
  h->set_childForceExpandHeight(true);
  RectTransform* a = Child(row, "A", 100.0f, 40.0f);
  RectTransform* b = Child(row, "B", 50.0f, 40.0f, 1.0f);  // takes the spare width
  RectTransform* c = Child(row, "C", 80.0f, 40.0f);
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(a->rect().width, 100.0f, 1e-3f);
  EXPECT_NEAR(c->rect().width, 80.0f, 1e-3f);
  // 500 - padding 30 - spacing 20 - 230 preferred = 220 spare, all to B.
  EXPECT_NEAR(b->rect().width, 50.0f + 220.0f, 1e-3f);
  // 100 high less 5 above and 5 below; the preferred 40 gives way to the forced expansion.
  EXPECT_NEAR(a->rect().height, 90.0f, 1e-3f);  // stretched to the inner height
  // Placed left to right from the padding, in the row's space (pivot at its centre).
  auto ac = a->GetWorldCorners(), bc = b->GetWorldCorners(), rc = row->GetWorldCorners();
  EXPECT_NEAR(ac[0].x - rc[0].x, 10.0f, 1e-3f);
  EXPECT_NEAR(bc[0].x - ac[2].x, 10.0f, 1e-3f);
  EXPECT_NEAR(rc[1].y - ac[1].y, 5.0f, 1e-3f);
  // What the row would like, 280, whatever its actual width of 500.
  EXPECT_NEAR(h->preferredWidth(), 30.0f + 20.0f + 230.0f, 1e-3f);
  // Ignored and inactive children take no room.
  c->GetComponent<LayoutElement>()->set_ignoreLayout(true);
  a->gameObject()->SetActive(false);
  Canvas::ForceUpdateCanvases();
  // B is the only child left, so no spacing is taken off and it gets all but the padding.
  EXPECT_NEAR(b->rect().width, 500.0f - 30.0f, 1e-3f);
}

TEST_F(ScrollLayoutTest, VerticalGroupWithFitterAndGrid) {
  RectTransform* list = ui::MakeRect("List", canvas->transform(), Vector2(0.0f), Vector2(300.0f, 10.0f));
  auto* v = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  v->set_spacing(4.0f);
  v->set_childForceExpandHeight(false);
  auto* fitter = list->gameObject()->AddComponent<ContentSizeFitter>();
  // The fitter replaces the starting height of 10 with the group's preferred height, 5 * 30 + 4 *
  // 4 = 166.
  fitter->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
  for (int i = 0; i < 5; ++i) Child(list, ("Item" + std::to_string(i)).c_str(), 100.0f, 30.0f);
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(list->rect().height, 5 * 30.0f + 4 * 4.0f, 1e-3f);
  EXPECT_NEAR(list->Find("Item0")->gameObject()->GetComponent<LayoutElement>()->preferredHeight(), 30.0f, 0.0f);
  auto* item4 = dynamic_cast<RectTransform*>(list->Find("Item4"));
  // With no padding, the last item must end exactly at the fitted list's lower edge.
  EXPECT_NEAR(list->GetWorldCorners()[0].y, item4->GetWorldCorners()[0].y, 1e-3f);
  EXPECT_NEAR(item4->rect().width, 300.0f, 1e-3f);  // controlled and expanded to the width

  RectTransform* grid = ui::MakeRect("Grid", canvas->transform(), Vector2(0.0f), Vector2(350.0f, 400.0f));
  auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
  g->set_cellSize(Vector2(100.0f, 50.0f));
  g->set_spacing(Vector2(10.0f, 10.0f));
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(ui::MakeRect("Cell" + std::to_string(i), grid, Vector2(0.0f), Vector2(1.0f)));
  Canvas::ForceUpdateCanvases();
  // Three columns fit in 350: cell 3 starts the second row, cell 6 the third.
  auto origin = grid->GetWorldCorners()[1];  // upper left
  // Offset of a cell's upper left corner from the grid's; y is negative going down. The origin is
  // read once, which holds as long as the grid itself is not moved or resized.
  auto at = [&](int i) { return cells[static_cast<std::size_t>(i)]->GetWorldCorners()[1] - origin; };
  // One cell plus one gap is 110 across and 60 down. Three columns take 3 * 100 + 2 * 10 = 320; a
  // fourth would need 430.
  EXPECT_NEAR(at(1).x, 110.0f, 1e-3f);
  EXPECT_NEAR(at(3).x, 0.0f, 1e-3f);
  EXPECT_NEAR(at(3).y, -60.0f, 1e-3f);
  EXPECT_NEAR(at(6).y, -120.0f, 1e-3f);
  EXPECT_NEAR(cells[0]->rect().width, 100.0f, 1e-3f);
  EXPECT_NEAR(g->preferredHeight(), 3 * 50.0f + 2 * 10.0f, 1e-3f);
  g->set_constraint(GridLayoutGroup::Constraint::FixedColumnCount);
  g->set_constraintCount(2);
  Canvas::ForceUpdateCanvases();
  // With two columns, cell 2 rather than cell 3 opens the second row.
  EXPECT_NEAR(at(2).y, -60.0f, 1e-3f);
  EXPECT_NEAR(at(2).x, 0.0f, 1e-3f);
}

TEST_F(ScrollLayoutTest, ScrollViewDraggedAndFlungWithInertia) {
  // A third of the reference phone: one screen pixel is three canvas units.
  ASSERT_TRUE(Screen::SetResolution(375, 812));
  RectTransform* view = ui::MakeRect("View", canvas->transform(), Vector2(0.0f), Vector2(600.0f, 800.0f));
  view->gameObject()->AddComponent<Image>();
  view->gameObject()->AddComponent<RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = ui::MakeRect("Content", view, Vector2(0.0f), Vector2(600.0f, 3000.0f));
  // Anchored to the view's top edge with the pivot at its own top: y = 0 shows the start, and a
  // growing y scrolls towards the end, up to 3000 - 800 = 2200. The width follows the view, so
  // sizeDelta.x is 0.
  content->set_anchorMin(Vector2(0.0f, 1.0f));
  content->set_anchorMax(Vector2(1.0f, 1.0f));
  content->set_pivot(Vector2(0.5f, 1.0f));
  content->set_sizeDelta(Vector2(0.0f, 3000.0f));
  content->set_anchoredPosition(Vector2(0.0f));
  scroll->set_content(content);
  scroll->set_horizontal(false);
  // The injected pointer reaches the ScrollRect through the event system.
  ui::MakeEventSystem();
  std::vector<Vector2> changes;
  scroll->onValueChanged().AddListener([&](Vector2 v) { changes.push_back(v); });
  Step();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);  // at the top

  // A slow drag moves the content with the finger, from where the drag
  // began (past the 10 pixel threshold).
  Vector2 centre;
  ASSERT_TRUE(ui::ScreenCenter("View", centre));
  // The last argument false leaves the finger down, so the drag can be checked before the release
  // below.
  ui::DragFrom(centre, Vector2(0.0f, 100.0f), 20, false);
  EXPECT_TRUE(scroll->dragging());
  // The first 10 pixels only start the drag; the other 90 count three units each, 270 in all.
  EXPECT_NEAR(content->anchoredPosition().y, (100.0f - 10.0f) * 3.0f, 0.05f);
  Input::InjectPointerUp(0, centre + Vector2(0.0f, 100.0f));
  Step(30);
  EXPECT_FALSE(scroll->dragging());
  float afterSlow = content->anchoredPosition().y;

  // A fling keeps going after the release and slows down.
  ui::DragFrom(centre, Vector2(0.0f, 130.0f), 4, true);
  float atRelease = content->anchoredPosition().y;
  float v0 = scroll->velocity().y;
  EXPECT_GT(v0, 1000.0f);
  Step(10);
  float later = content->anchoredPosition().y;
  EXPECT_GT(later, atRelease + 50.0f);
  EXPECT_LT(scroll->velocity().y, v0);
  Step(300);
  // The velocity must come to exactly zero, not just fade towards it.
  EXPECT_EQ(scroll->velocity(), Vector2(0.0f));
  // Elastic: it never rests past the end of the content.
  EXPECT_LE(content->anchoredPosition().y, 3000.0f - 800.0f + 0.5f);
  EXPECT_GE(scroll->verticalNormalizedPosition(), -1e-3f);
  // The slow drag moved the content by 270; this checks that it did not spring back after the
  // release.
  EXPECT_GT(afterSlow, 250.0f);
  EXPECT_FALSE(changes.empty());

  // Without inertia a fling stops at the release.
  scroll->set_normalizedPosition(Vector2(0.0f, 1.0f));
  EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.02f);
  scroll->set_inertia(false);
  ui::DragFrom(centre, Vector2(0.0f, 130.0f), 4, true);
  float stopped = content->anchoredPosition().y;
  Step(10);
  // The drag covers at most 130 * 3 = 390 of the 2200 units, so the elastic pull at the ends
  // cannot move the content here.
  EXPECT_NEAR(content->anchoredPosition().y, stopped, 1e-3f);
}

}  // namespace
