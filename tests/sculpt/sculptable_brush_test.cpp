#include "sculpt/sculptable_brush.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "sculpt/sculpt_fixture.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;
using Zone = SculptableBrush::SculptZone;

// A tagged point the zones' markers sit on, as the steps' snap receivers are.
class TestAnchor : public ZoneAnchor {
  ENGINE_COMPONENT(TestAnchor)

 public:
  TestAnchor() = default;
  TestAnchor(const TestAnchor& other) = default;

  std::string tag;
  Vector3 scale{1.0f, 1.0f, 1.0f};

  const std::string& anchorTag() const override { return tag; }
  Vector3 anchorScale() const override { return scale; }
};

// A brush over the test grid: its one tool's tip sits in front of the grid
// at (tipX, tipY) looking along +z, so its ray hits the grid there.
class SculptableBrushTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    cam = sculpt_test::MakeMainCamera();
    root = GameObject::Create("Model Root");
    model = sculpt_test::MakeSculptModel(sculpt_test::GridData(9, 0.1f, 0.3f));
    model.go->transform()->SetParent(root->transform(), false);
    ASSERT_TRUE(model.sculptable->Prepare());
    markerTemplate = GameObject::Create("Marker");
    markerTemplate->AddComponent<engine::SpriteRenderer>()->set_color(engine::Color(1.0f, 0.5f, 0.5f, 1.0f));
    markerTemplate->SetActive(false);
  }

  // Adds the brush; zones and ring are set up before this by the test.
  SculptableBrush* MakeBrush(std::vector<Zone> zones = {}, bool withRing = false) {
    GameObject* go = GameObject::Create("Brush");
    go->SetActive(false);
    drag = go->AddComponent<SphericalDrag>();
    center = GameObject::Create("Brush Center");
    drag->center = center->transform();
    brush = go->AddComponent<SculptableBrush>();
    tip = GameObject::Create("Tip");
    stick = GameObject::Create("Stick");
    stick->transform()->SetParent(tip->transform(), false);
    SculptableBrush::Tool tool;
    tool.tip = tip;
    tool.moveToImpact = stick;
    tool.moveToImpactOffset = Vector3(0.0f);
    brush->tools = {tool};
    brush->zones = std::move(zones);
    brush->sculptableMesh = model.sculptable;
    if (withRing) {
      ring = GameObject::Create("Ring")->AddComponent<engine::Image>();
      brush->loading = ring;
    }
    go->SetActive(true);
    // The test drives the drag steps itself.
    drag->set_enabled(false);
    brush->Init(false);
    brush->SelectTool(&brush->tools[0], false);
    PlaceTip(0.0f, 0.0f);
    return brush;
  }
  void PlaceTip(float x, float y) {
    tipAt = Vector2(x, y);
    tip->transform()->set_position(Vector3(x, y, -1.0f));
    tip->transform()->set_up(Vector3(0, 0, 1));
  }
  // The finger goes down (and stays down).
  void Press() {
    engine::Input::InjectPointerDown(0, Vector2(500, 1000));
    Step();
  }
  void Release() {
    engine::Input::InjectPointerUp(0, Vector2(500, 1000));
    Step();
  }
  // A drag step at a given drag speed (drag positions per second), with the
  // tip where the test put it (a zone change moves it to the zone's orbit).
  void DragStep(float speed) {
    PlaceTip(tipAt.x, tipAt.y);
    drag->validDrag = true;
    drag->position = Vector2(0.0f);
    drag->lastPosition = Vector2(speed * engine::Time::deltaTime(), 0.0f);
    brush->OnDragged();
  }
  Zone MakeZone(const std::string& tag, SculptableBrush::Direction direction = SculptableBrush::Direction::Both) {
    Zone z;
    z.tag = tag;
    z.direction = direction;
    z.prefab = markerTemplate;
    return z;
  }
  TestAnchor* AddReceiver(const std::string& tag, const Vector3& at) {
    GameObject* go = GameObject::Create(tag + " receiver");
    go->transform()->SetParent(model.go->transform(), false);
    go->transform()->set_localPosition(at);
    TestAnchor* r = go->AddComponent<TestAnchor>();
    r->tag = tag;
    return r;
  }
  float WeightSum() const {
    float s = 0.0f;
    for (float w : model.sculptable->GetWeights()) s += w;
    return s;
  }

  engine::Camera* cam = nullptr;
  GameObject* root = nullptr;
  sculpt_test::SculptModel model;
  GameObject* markerTemplate = nullptr;
  SphericalDrag* drag = nullptr;
  GameObject* center = nullptr;
  SculptableBrush* brush = nullptr;
  GameObject* tip = nullptr;
  GameObject* stick = nullptr;
  engine::Image* ring = nullptr;
  Vector2 tipAt{0.0f};
};

// Listens to a static event for the test's length only.
template <class E, class F>
struct Listen {
  Listen(E& event, F f) : e(event), token(event.Add(std::move(f))) {}
  ~Listen() { e.Remove(token); }
  E& e;
  engine::EventToken token;
};

TEST_F(SculptableBrushTest, WithoutARingEveryHittingDragStepSculptsAndTheToolSticksOnlyWhenItChangedSomething) {
  MakeBrush();
  std::vector<float> amounts;
  Listen l(SculptableBrush::OnSculpting, [&](Zone*, float m) { amounts.push_back(m); });
  Step();
  DragStep(5.0f);
  EXPECT_GT(WeightSum(), 0.0f);
  ASSERT_FALSE(amounts.empty());
  EXPECT_GT(amounts.back(), 0.0f);
  EXPECT_GT(stick->transform()->position().z, -0.9f) << "the stick part moved toward the surface";

  // No speed, no strength: nothing changes and the tool does not stick.
  const float before = WeightSum();
  DragStep(0.0f);
  EXPECT_EQ(WeightSum(), before);
  EXPECT_EQ(amounts.back(), 0.0f);

  // A ray that misses the model sculpts nothing.
  PlaceTip(3.0f, 3.0f);
  DragStep(5.0f);
  EXPECT_EQ(WeightSum(), before);
}

TEST_F(SculptableBrushTest, TheRingMustFillBeforeStrokesAndEmptiesOnRelease) {
  MakeBrush({}, true);
  Press();
  DragStep(5.0f);  // starts the ring
  for (int i = 0; i < 30; ++i) {
    Step();
    DragStep(5.0f);
  }
  EXPECT_EQ(WeightSum(), 0.0f) << "half a second: still loading";
  EXPECT_GT(ring->fillAmount(), 0.5f);
  for (int i = 0; i < 20; ++i) {
    Step();
    DragStep(5.0f);
  }
  EXPECT_GE(ring->fillAmount(), 1.0f);
  EXPECT_GT(WeightSum(), 0.0f);
  // No finger down at the end of a frame: the ring starts over.
  Release();
  EXPECT_EQ(ring->fillAmount(), 0.0f);
}

TEST_F(SculptableBrushTest, NoToolSelectedLogsOnceAndDoesNothing) {
  MakeBrush();
  brush->SelectTool(nullptr, true);
  EXPECT_FALSE(tip->activeSelf());
  DragStep(5.0f);
  DragStep(5.0f);
  EXPECT_EQ(WeightSum(), 0.0f);
  EXPECT_EQ(Count(LogLevel::Error), 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "SculptableBrush: Brush has no tool selected; nothing sculpted"));
}

TEST_F(SculptableBrushTest, ZoneMarkersSitOnTheFirstAcceptableReceiverMirroredOnTheLeft) {
  TestAnchor* left = AddReceiver("ear", Vector3(-0.2f, 0.2f, 0.0f));
  TestAnchor* right = AddReceiver("ear", Vector3(0.2f, 0.2f, 0.0f));
  TestAnchor* onlyLeft = AddReceiver("paw", Vector3(-0.3f, -0.2f, 0.0f));
  left->scale = Vector3(2.0f, 1.0f, 1.0f);
  left->transform()->set_localScale(Vector3(0.5f, 1.0f, 1.0f));
  std::vector<Zone> zones = {MakeZone("ear"), MakeZone("ear", SculptableBrush::Direction::Right),
                             MakeZone("paw", SculptableBrush::Direction::Right), MakeZone("nose")};
  zones[0].localPosition = Vector3(0.05f, 0.01f, 0.0f);
  zones[0].scale = 1.5f;
  MakeBrush(zones);
  const std::vector<Zone>& z = brush->zones;
  ASSERT_TRUE(z[0].instance);
  EXPECT_EQ(z[0].snapReceiver.get(), left);
  EXPECT_EQ(z[0].instance->name(), "earzone");
  EXPECT_NEAR(z[0].instance->transform()->localPosition().x, -0.05f, 1e-6f);
  const Vector3 scale = z[0].instance->transform()->localScale();
  EXPECT_NEAR(scale.x, -6.0f, 1e-5f);  // (1 * 2 / 0.5) * 1.5, mirrored
  EXPECT_NEAR(scale.y, 1.5f, 1e-5f);
  EXPECT_EQ(z[1].snapReceiver.get(), right);
  EXPECT_NEAR(z[1].instance->transform()->localScale().x, 1.0f, 1e-5f);
  EXPECT_FALSE(z[2].instance) << "a Right zone skips the left side";
  EXPECT_FALSE(z[3].instance) << "no receiver of the tag";
  (void)onlyLeft;
  EXPECT_FALSE(brush->areAllZonesFinished());
  // The marker colours: idle from the template, sculpting at 65 % alpha.
  EXPECT_NEAR(z[0].sculptingColor.a, 0.65f, 1e-6f);
}

TEST_F(SculptableBrushTest, PickingTakesTheNearestMarkerWithinTheLimitAndTheLaterOnATie) {
  AddReceiver("a", Vector3(-0.2f, 0.0f, 0.0f));
  AddReceiver("b", Vector3(0.2f, 0.0f, 0.0f));
  MakeBrush({MakeZone("a"), MakeZone("b")});
  Zone* a = &brush->zones[0];
  Zone* b = &brush->zones[1];
  // Equal distances from the middle: the later zone.
  EXPECT_EQ(brush->FindClosestZone(Vector3(0.0f)), b);
  EXPECT_EQ(brush->FindClosestZone(Vector3(-0.15f, 0.0f, 0.0f)), a);
  // The limit, a fraction of the screen width, picks at the distance and not beyond.
  const Vector3 s0 = cam->WorldToScreenPoint(Vector3(0.0f));
  const Vector3 s1 = cam->WorldToScreenPoint(b->GetPosition());
  const float d = std::abs(s1.x - s0.x);
  const float w = static_cast<float>(engine::Screen::width());
  brush->zoneSnapDist = (d + 0.01f) / w;
  EXPECT_NE(brush->FindClosestZone(Vector3(0.0f)), nullptr);
  brush->zoneSnapDist = (d - 0.5f) / w;
  EXPECT_EQ(brush->FindClosestZone(Vector3(0.0f)), nullptr);
  // Finished or disabled zones are never picked.
  brush->zoneSnapDist = 0.2f;
  b->progress = 1.0f;
  a->enabled = false;
  EXPECT_EQ(brush->FindClosestZone(Vector3(0.0f)), nullptr);
}

TEST_F(SculptableBrushTest, ActivationSwapsTheDragCentreAndSettingsAndRefusesZonesItCantUse) {
  AddReceiver("a", Vector3(0.0f, 0.2f, 0.0f));
  MakeBrush({MakeZone("a"), MakeZone("nowhere")});
  Zone* a = &brush->zones[0];
  std::vector<Zone*> activated;
  Listen l(SculptableBrush::OnZoneActivated, [&](Zone* z) { activated.push_back(z); });

  brush->ActivateZone(a);
  EXPECT_EQ(brush->GetActiveZone(), a);
  EXPECT_EQ(drag->center.get(), a->instance->transform());
  EXPECT_EQ(&drag->currentSettings(), &a->dragSettings);
  brush->ActivateZone(nullptr);
  EXPECT_EQ(brush->GetActiveZone(), nullptr);
  EXPECT_EQ(drag->center.get(), center->transform());
  EXPECT_EQ(&drag->currentSettings(), &drag->settings);
  ASSERT_EQ(activated.size(), 2u);
  EXPECT_EQ(activated[1], nullptr);

  // A zone without a marker, and a disabled zone: one error each, nothing changes.
  brush->ActivateZone(&brush->zones[1]);
  EXPECT_TRUE(Logged(LogLevel::Error, "SculptableBrush: Brush is trying to enable a zone without a marker: nowhere"));
  a->enabled = false;
  brush->ActivateZone(a);
  EXPECT_TRUE(Logged(LogLevel::Error, "SculptableBrush: Brush is trying to enable disabled zone: a"));
  EXPECT_EQ(brush->GetActiveZone(), nullptr);
  EXPECT_EQ(activated.size(), 2u);
}

TEST_F(SculptableBrushTest, WithNoEnabledZoneEveryActivationReportsAllZonesFinished) {
  MakeBrush({MakeZone("a")});
  brush->zones[0].enabled = false;
  int finished = 0, global = 0;
  brush->OnFinishedZones.Add([&] { ++finished; });
  Listen l(SculptableBrush::OnGlobalFinishedZones, [&](SculptableBrush*) { ++global; });
  EXPECT_TRUE(brush->areAllZonesFinished());
  brush->ActivateZone(nullptr);
  brush->ActivateZone(nullptr);
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(global, 2);
}

TEST_F(SculptableBrushTest, RubbingAZoneFinishesItOnceAndTheRingWaitsBeforeTheNext) {
  AddReceiver("a", Vector3(0.0f, 0.0f, 0.0f));
  std::vector<Zone> zones = {MakeZone("a")};
  zones[0].velocityToProgress = 0.1f;
  MakeBrush(zones, true);
  brush->sculptWithoutZones = false;
  brush->sculptOutsideZones = true;  // one-step molding: strokes at once
  std::vector<Zone*> loadingStarts, finishedZones;
  Listen l1(SculptableBrush::OnStartLoadingZone, [&](Zone* z) { loadingStarts.push_back(z); });
  Listen l2(SculptableBrush::OnZoneFinished, [&](Zone* z) { finishedZones.push_back(z); });
  Press();
  DragStep(5.0f);  // picks the zone up
  EXPECT_EQ(brush->GetActiveZone(), &brush->zones[0]);
  for (int i = 0; i < 3 && finishedZones.empty(); ++i) {
    Step();
    DragStep(5.0f);
  }
  ASSERT_EQ(finishedZones.size(), 1u);
  EXPECT_EQ(brush->zones[0].progress, 1.0f);
  EXPECT_EQ(brush->GetActiveZone(), nullptr);
  EXPECT_TRUE(brush->areAllZonesFinished());
  // The start-of-loading notice went out once for the fill, not per step.
  EXPECT_LE(loadingStarts.size(), 1u);
  // A finished zone is never picked again.
  Step();
  DragStep(5.0f);
  EXPECT_EQ(brush->GetActiveZone(), nullptr);
}

TEST_F(SculptableBrushTest, AStrokeThatEndsTheStepTouchesNoZoneAfterwards) {
  AddReceiver("a", Vector3(0.0f, 0.0f, 0.0f));
  MakeBrush({MakeZone("a")});
  brush->sculptWithoutZones = false;
  brush->sculptOutsideZones = true;
  // The step that ends on this stroke switches the brush off.
  const engine::EventToken token =
      model.sculptable->OnMeshModified.Add([this] { brush->gameObject()->SetActive(false); });
  Press();
  DragStep(5.0f);
  model.sculptable->OnMeshModified.Remove(token);
  EXPECT_EQ(brush->GetActiveZone(), nullptr);
  EXPECT_EQ(Count(engine::LogLevel::Error), 0) << CapturedText();
}

TEST_F(SculptableBrushTest, TheStartOfLoadingNoticeGoesOutOncePerFillOverAZone) {
  AddReceiver("a", Vector3(0.0f, 0.0f, 0.0f));
  MakeBrush({MakeZone("a")}, true);
  brush->sculptWithoutZones = false;
  int starts = 0;
  Listen l(SculptableBrush::OnStartLoadingZone, [&](Zone*) { ++starts; });
  StepSeconds(0.6);  // past the first half second, when the ring waits as after a finished zone
  Press();
  for (int i = 0; i < 20; ++i) {
    DragStep(5.0f);
    Step();
  }
  EXPECT_EQ(starts, 1);
  // Released and pressed again: a new fill, a new notice.
  Release();
  Press();
  for (int i = 0; i < 5; ++i) {
    DragStep(5.0f);
    Step();
  }
  EXPECT_EQ(starts, 2);
}

TEST_F(SculptableBrushTest, ResetBringsTheStartBackWithFreshMarkers) {
  AddReceiver("a", Vector3(0.0f, 0.0f, 0.0f));
  MakeBrush({MakeZone("a")});
  Step();
  DragStep(5.0f);
  brush->zones[0].progress = 0.5f;
  GameObject* oldMarker = brush->zones[0].instance.get();
  brush->Reset();
  EXPECT_EQ(WeightSum(), 0.0f);
  EXPECT_EQ(brush->zones[0].progress, 0.0f);
  EXPECT_NE(brush->zones[0].instance.get(), oldMarker);
  EXPECT_EQ(brush->GetActiveZone(), nullptr);
  EXPECT_EQ(drag->center.get(), center->transform());
}

}  // namespace
