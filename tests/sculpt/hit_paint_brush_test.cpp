/*
 * Exercises a brush whose selected tool paints where the tool points, not where the finger is.
 * Each held frame casts from the tool's tip at the item; continuous hits fill an optional ring,
 * and a delayed call then activates that tool's painter. A miss, a release, deselecting the tool
 * or disabling the brush has to undo this and report that painting has stopped. The tests place
 * the tip and trigger the drag step themselves, which keeps hits and misses exact and lets them
 * count frames.
 */
#include "sculpt/hit_paint_brush.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"
#include "engine/input/input.h"
#include "engine/paint/paint_shader.h"
#include "engine/paint/paint_target.h"
#include "engine/paint/sphere_painter.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "paint_brush_fixture.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

class HitPaintBrushTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    const paint_brush_test::PaintScene scene = paint_brush_test::MakePaintScene();
    collider = scene.collider;
    target = scene.target;

    GameObject* brushObject = GameObject::Create("Brush");
    GameObject* center = GameObject::Create("Center");
    drag = brushObject->AddComponent<SphericalDrag>();
    drag->center = center->transform();
    // The test moves the tips itself and calls the drag step.
    drag->set_enabled(false);
    brush = brushObject->AddComponent<HitPaintBrush>();
    brush->meshCollider = collider;
    // Tests pass the addresses of these elements to SelectTool, so both tools are added here,
    // before any selection. Growing the vector later could move them and leave such a pointer
    // dangling.
    brush->tools.push_back(MakeTool("pen"));
    brush->tools.push_back(MakeTool("marker"));
    // Both events are class-wide and the handlers capture the fixture, so the tokens are kept and
    // removed in TearDown.
    tokens.push_back(HitPaintBrush::OnPainting.Add([this](bool on) { painting.push_back(on); }));
    tokens.push_back(HitPaintBrush::OnActivateTool.Add([this](HitPaintBrush::Tool* t) { activated.push_back(t->name); }));
  }
  void TearDown() override {
    for (auto t : tokens) HitPaintBrush::OnPainting.Remove(t), HitPaintBrush::OnActivateTool.Remove(t);
    TestWorld::TearDown();
  }

  HitPaintBrush::Tool MakeTool(const std::string& name) {
    HitPaintBrush::Tool t;
    t.name = name;
    t.tip = GameObject::Create(name + " tip");
    t.rotationAxis = GameObject::Create(name + " axis");
    t.moveToImpact = GameObject::Create(name + " stick");
    t.moveToImpactOffset = Vector3(0.0f);
    // With a factor of 1 the stick reaches the hit in one step, so a test can check its position
    // after a single frame.
    t.moveToImpactMoveLerp = 1.0f;
    GameObject* painter = GameObject::Create(name + " painter");
    painter->AddComponent<engine::SpherePainter>()->brush.radius = 0.15f;
    painter->AddComponent<ScreenHitPainter>();
    // Starts inactive, so a painter found active later was switched on by the brush.
    painter->SetActive(false);
    t.painter = painter;
    return t;
  }

  // Puts the selected tip at (x, y, -1) looking at the item.
  void Aim(float x, float y) {
    engine::Transform* tip = brush->tool()->tip->transform();
    tip->set_position(Vector3(x, y, -1.0f));
    tip->set_rotation(engine::Quat::Identity());
  }
  // One frame of a held finger at `pointer` with a drag step.
  void DragFrame(Vector2 pointer = Vector2(20, 20)) {
    engine::Input::InjectPointerMove(0, pointer);
    brush->OnDragged();
    Step();
  }
  engine::Image* AddRing() {
    GameObject* canvasObject = GameObject::Create("Ring canvas");
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->set_renderMode(engine::RenderMode::WorldSpace);
    auto* ring = GameObject::Create("Ring")->AddComponent<engine::Image>();
    brush->loadingCanvas = canvas;
    brush->loading = ring;
    return ring;
  }

  engine::MeshCollider* collider = nullptr;
  engine::PaintTarget* target = nullptr;
  SphericalDrag* drag = nullptr;
  HitPaintBrush* brush = nullptr;
  std::vector<bool> painting;
  std::vector<std::string> activated;
  std::vector<engine::EventToken> tokens;
};

TEST_F(HitPaintBrushTest, TheRingFillsOverContinuousHitsAndAMissEmptiesIt) {
  engine::Image* ring = AddRing();
  brush->Init();
  brush->SelectTool(&brush->tools[0], false);
  Aim(0.0f, 0.0f);
  engine::Input::InjectPointerDown(0, Vector2(20, 20));
  Step();
  GameObject* painter = brush->tools[0].painter.get();
  // 0.5 s of hits: half-full, the canvas shown at the hit, no painter.
  for (int i = 0; i < 30; ++i) DragFrame();
  EXPECT_GT(ring->fillAmount(), 0.6f);
  EXPECT_LT(ring->fillAmount(), 1.0f);
  EXPECT_TRUE(brush->loadingCanvas->enabled());
  // The canvas stands 0.01 in front of the surface at z = 0, on the camera's side.
  EXPECT_NEAR(brush->loadingCanvas->transform()->position().z, -0.01f, 1e-4f);
  EXPECT_FALSE(painter->activeSelf());
  // A single miss resets the fill and hides the canvas.
  Aim(5.0f, 0.0f);
  DragFrame();
  EXPECT_EQ(ring->fillAmount(), 0.0f);
  EXPECT_FALSE(brush->loadingCanvas->enabled());
  EXPECT_FALSE(painting.back());
  // 0.75 s of hits fill it; the painter switches on 0.15 s later.
  Aim(0.0f, 0.0f);
  // 45 frames make 0.75 s, and two more allow for rounding. That is only about 0.03 s past full,
  // so the painter must still be off; ten more frames take it beyond the 0.15 s delay.
  for (int i = 0; i < 47; ++i) DragFrame();
  EXPECT_EQ(ring->fillAmount(), 1.0f);
  EXPECT_FALSE(painter->activeSelf());
  for (int i = 0; i < 10; ++i) DragFrame();
  EXPECT_TRUE(painter->activeSelf());
  // A single entry also shows that the interrupted first load never activated the tool.
  EXPECT_EQ(activated, std::vector<std::string>{"pen"});
}

TEST_F(HitPaintBrushTest, WithoutARingTheToolIsLoadedAtOnceAndPaintsAtItsHitNotUnderTheFinger) {
  brush->Init();
  brush->SelectTool(&brush->tools[0], false);
  Aim(0.5f, 0.0f);
  engine::Input::InjectPointerDown(0, Vector2(20, 20));
  Step();
  DragFrame();
  // The stick part is on the surface at once.
  EXPECT_NEAR(brush->tools[0].moveToImpact->transform()->position().x, 0.5f, 1e-4f);
  EXPECT_NEAR(brush->tools[0].moveToImpact->transform()->position().z, 0.0f, 1e-4f);
  // Without a ring only the 0.15 s activation delay remains, and 12 frames are 0.2 s.
  for (int i = 0; i < 12; ++i) DragFrame();
  ASSERT_TRUE(brush->tools[0].painter->activeSelf());
  ASSERT_TRUE(brush->hitScreen);
  EXPECT_TRUE(brush->hitScreen->forceDrag);
  for (int i = 0; i < 3; ++i) DragFrame();
  // The finger is at the lower left, off the item; the paint is at the
  // tool's hit (0.5, 0): texel 24 of 32.
  EXPECT_GT(target->GetPaintTexture(0)->GetPixel(24, 16).a, 0.5f);
  EXPECT_EQ(target->GetPaintTexture(0)->GetPixel(8, 16).a, 0.0f);

  // Releasing switches the painter off and drops its strokes.
  engine::Input::InjectPointerUp(0, Vector2(20, 20));
  Step();
  EXPECT_FALSE(brush->tools[0].painter->activeSelf());
  EXPECT_FALSE(brush->hitScreen->forceDrag);
  EXPECT_FALSE(brush->hitScreen->HasOpenStroke(0));
  EXPECT_FALSE(painting.back());
}

TEST_F(HitPaintBrushTest, ReselectingAToolFindsItsInactivePainterAndNoToolMeansNoPaint) {
  brush->Init();
  brush->SelectTool(&brush->tools[0], false);
  brush->SelectTool(&brush->tools[1], false);
  // The painter of this tool is inactive at this point, so a search that looked only at active
  // objects would leave hitScreen empty.
  brush->SelectTool(&brush->tools[0], false);
  ASSERT_TRUE(brush->hitScreen);
  EXPECT_EQ(brush->hitScreen->gameObject(), brush->tools[0].painter.get());
  EXPECT_TRUE(brush->tools[0].tip->activeSelf());
  EXPECT_FALSE(brush->tools[1].tip->activeSelf());
  EXPECT_EQ(drag->go.get(), brush->tools[0].tip.get());

  // Selecting the same tool again keeps a pending activation.
  Aim(0.0f, 0.0f);
  engine::Input::InjectPointerDown(0, Vector2(20, 20));
  Step();
  DragFrame();
  EXPECT_TRUE(brush->IsInvoking("ActivateToolPainterInvoke"));
  brush->SelectTool(&brush->tools[0], false);
  EXPECT_TRUE(brush->IsInvoking("ActivateToolPainterInvoke"));

  brush->SelectTool(nullptr, false);
  EXPECT_FALSE(brush->IsInvoking("ActivateToolPainterInvoke"));
  EXPECT_FALSE(brush->hitScreen);
  painting.clear();
  DragFrame();
  // The comparison with an equally long list of false values means that no entry is true. An empty
  // list would pass as well, which is why the next check is needed.
  EXPECT_EQ(painting, std::vector<bool>(painting.size(), false));
  EXPECT_FALSE(painting.empty());

  // A tool but no collider to cast at: logged once, nothing painted.
  brush->SelectTool(&brush->tools[0], false);
  brush->meshCollider = nullptr;
  // Two frames without a collider, yet only one error is expected, so the message must not repeat
  // each frame.
  DragFrame();
  DragFrame();
  EXPECT_FALSE(painting.back());
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "HitPaintBrush on 'Brush': no mesh collider to paint on"));
  EXPECT_EQ(Count(engine::LogLevel::Error), 1);
}

TEST_F(HitPaintBrushTest, DisablingCancelsThePendingActivationAndReportsNotPainting) {
  brush->Init();
  brush->SelectTool(&brush->tools[0], false);
  Aim(0.0f, 0.0f);
  engine::Input::InjectPointerDown(0, Vector2(20, 20));
  Step();
  DragFrame();
  ASSERT_TRUE(brush->IsInvoking("ActivateToolPainterInvoke"));
  // Drops the earlier reports, so the single false expected below can only come from disabling.
  painting.clear();
  brush->set_enabled(false);
  EXPECT_FALSE(brush->IsInvoking("ActivateToolPainterInvoke"));
  EXPECT_EQ(painting, std::vector<bool>{false});
  // 20 frames are about 0.33 s, well past the 0.15 s delay, so a call that had survived would have
  // activated the painter by now.
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_FALSE(brush->tools[0].painter->activeSelf());
}

}  // namespace
