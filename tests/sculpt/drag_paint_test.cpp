/*
 * Drives a free-hand paint brush from injected touches and checks the whole chain: holding the
 * finger fills a loading ring, the full ring enables the painter, the painter writes into the
 * target's paint texture, and lifting the finger stops it. The drag component moves the visible
 * brush, while the paint component on the same root owns the ring, the colour mode and the
 * painter's enabled state. Tests observe this through recorded events, component state and texels
 * read back. Further tests cover the mask blink, glitter, a lagging brush tip and the tilt a fast
 * drag gives the brush.
 */
#include "sculpt/drag_paint.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/tweens.h"
#include "engine/core/game_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"
#include "engine/input/input.h"
#include "engine/paint/paint_shader.h"
#include "engine/paint/paint_target.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "sculpt/delayed_transform.h"
#include "sculpt/drag_paint_enable.h"
#include "sculpt/particle_collision_mesh_generator.h"
#include "paint_brush_fixture.h"
#include "testing/test_world.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

class DragPaintTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::Time::set_fixedDeltaTime(0.02f);
    const paint_brush_test::PaintScene scene = paint_brush_test::MakePaintScene();
    cam = scene.camera;
    itemRenderer = scene.renderer;
    target = scene.target;

    // The free brush: its drag, the brush visual, the painter and the ring.
    root = GameObject::Create("FreeBrush");
    // Kept inactive while components are added and linked, so that whatever they do on being
    // enabled already finds the brush, painter and ring set. Activating earlier would run that
    // code against empty fields.
    root->SetActive(false);
    drag = root->AddComponent<DragOnScreen>();
    GameObject* brushVisual = GameObject::Create("Brush");
    brushVisual->transform()->set_position(Vector3(0.5f, -0.8f, -2.0f));
    drag->brush = brushVisual;
    GameObject* painterObject = GameObject::Create("Painter");
    painterObject->transform()->set_parent(root->transform());
    sphere = painterObject->AddComponent<engine::SpherePainter>();
    sphere->brush.radius = 0.15f;
    painter = painterObject->AddComponent<ScreenHitPainter>();
    GameObject* ringGroup = GameObject::Create("Ring group");
    ringGroup->transform()->set_parent(root->transform());
    // This becomes the ring's place while painting; the colour test expects y = 0.2 again after
    // erasing has moved it to -0.2.
    ringGroup->transform()->set_localPosition(Vector3(0, 0.2f, 0));
    paint = root->AddComponent<DragPaint>();
    paint->paint = sphere;
    paint->hit = painter;
    paint->loadingGroup = ringGroup;
    paint->loading = ringGroup->AddComponent<engine::Image>();
    paint->loadingBlender = ringGroup->AddComponent<engine::CanvasGroup>();
    paint->maskRenderers.push_back(itemRenderer);
    root->SetActive(true);
    paint->OnPainting.Add([this](bool on) { painting.push_back(on); });
    // OnStartPaint is shared by the whole class, and this handler captures the fixture, so its
    // token is kept for removal. OnPainting belongs to the one instance and needs no token.
    tokens.push_back(DragPaint::OnStartPaint.Add([this] { ++starts; }));
  }
  void TearDown() override {
    // One list serves two class-wide events, so each token is offered to both. A handler left
    // behind would write into a destroyed fixture during a later test.
    for (auto t : tokens) DragPaint::OnStartPaint.Remove(t), DragOnScreen::OnForcedDrag.Remove(t);
    TestWorld::TearDown();
  }

  // Moves a finger that is already down and lets time pass; it neither presses nor lifts.
  // Consecutive calls therefore add up to one long hold.
  void Hold(Vector2 p, double seconds) {
    engine::Input::InjectPointerMove(0, p);
    StepSeconds(seconds);
  }
  // Counts the texels with any alpha at all, so 0 means that the first paint texture was never
  // touched.
  int Painted() const {
    int n = 0;
    for (const engine::Color32& c : target->GetPaintTexture(0)->texels()) n += c.a > 0;
    return n;
  }

  engine::Camera* cam = nullptr;
  engine::MeshRenderer* itemRenderer = nullptr;
  engine::PaintTarget* target = nullptr;
  GameObject* root = nullptr;
  DragOnScreen* drag = nullptr;
  engine::SpherePainter* sphere = nullptr;
  ScreenHitPainter* painter = nullptr;
  DragPaint* paint = nullptr;
  // Keeps the values raised by OnPainting in order, so back() is the latest state and the full
  // list shows repeated or missing changes.
  std::vector<bool> painting;
  int starts = 0;
  std::vector<engine::EventToken> tokens;
};

TEST_F(DragPaintTest, HoldingWaitsThenLoadsThenPaintsAGapFreeLineUnderTheBrush) {
  engine::Input::InjectPointerDown(0, Vector2(60, 100));
  // The checks sample one hold at 0.4 s, 0.9 s and 1.6 s: first the wait with nothing shown, then
  // a partly filled visible ring, then painting.
  StepSeconds(0.4);
  EXPECT_FALSE(painter->enabled());
  EXPECT_EQ(paint->loading->fillAmount(), 0.0f);
  EXPECT_EQ(paint->loadingBlender->alpha(), 0.0f);
  Hold(Vector2(60, 100), 0.5);
  EXPECT_GT(paint->loading->fillAmount(), 0.2f);
  EXPECT_LT(paint->loading->fillAmount(), 1.0f);
  EXPECT_EQ(paint->loadingBlender->alpha(), 1.0f);
  EXPECT_EQ(Painted(), 0);
  Hold(Vector2(60, 100), 0.7);
  EXPECT_TRUE(painter->enabled());
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(painting, std::vector<bool>{true});
  // A quick sweep to the right in two frames.
  Hold(Vector2(100, 100), 1.0 / 60.0);
  Hold(Vector2(140, 100), 1.0 / 60.0);
  Hold(Vector2(140, 100), 0.1);
  const Vector3 a = cam->ScreenToWorldPoint(Vector3(60, 100, 3));
  const Vector3 b = cam->ScreenToWorldPoint(Vector3(140, 100, 3));
  // World x from -1 to 1 covers 32 texels, so the texel is (x + 1) * 16; x = 0 gives 16. One texel
  // is left off at each end, where the edge of the stroke may fall within a texel.
  for (int x = static_cast<int>((a.x + 1) * 16) + 1; x <= static_cast<int>((b.x + 1) * 16) - 1; ++x)
    EXPECT_GT(target->GetPaintTexture(0)->GetPixel(x, 16).a, 0.5f) << x;
  // Row 28 is at about y = 0.75, far above a stroke of radius 0.15 along row 16, so the paint must
  // not have spread there.
  EXPECT_EQ(target->GetPaintTexture(0)->GetPixel(16, 28).a, 0.0f);

  // The release stops painting and glides the brush home at 2 units/s.
  engine::Input::InjectPointerUp(0, Vector2(140, 100));
  Step();
  Step();
  EXPECT_FALSE(painter->enabled());
  EXPECT_FALSE(painting.back());
  EXPECT_TRUE(engine::Tweens::IsTweening(drag->brush->transform()));
  // At 2 units per second this is enough for a way home of up to 2 units. Moving the brush's home
  // further away would need a longer wait.
  StepSeconds(1.0);
  EXPECT_NEAR(glm::length(drag->brush->transform()->position() - drag->defaultBrushPosition), 0.0f, 1e-4f);
}

TEST_F(DragPaintTest, ALiftBeforeTheRingIsFullPaintsNothing) {
  engine::Input::InjectPointerDown(0, Vector2(100, 100));
  // Long enough to be past the initial wait and filling, but short of a full ring.
  StepSeconds(1.2);
  engine::Input::InjectPointerUp(0, Vector2(100, 100));
  // Brings the time since the press to 1.7 s, by which a ring that kept filling after the lift
  // would have started painting.
  StepSeconds(0.5);
  EXPECT_EQ(Painted(), 0);
  EXPECT_EQ(starts, 0);
}

TEST_F(DragPaintTest, DisablingTheBrushStopsItsPainter) {
  engine::Input::InjectPointerDown(0, Vector2(60, 100));
  StepSeconds(1.7);
  ASSERT_TRUE(painter->enabled());
  // Disabled with the finger still down, so the painter has to be stopped by the disabling itself
  // and not by a release.
  paint->set_enabled(false);
  EXPECT_FALSE(painter->enabled());
  // Paint may already be on the item by now, so the test compares counts before and after instead
  // of expecting none.
  const int before = Painted();
  Hold(Vector2(140, 140), 0.3);
  EXPECT_EQ(Painted(), before);
}

TEST_F(DragPaintTest, WithNeedsToHitPaintableTheRingWaitsOffTheModel) {
  paint->needsToHitPaintableForLoading = true;
  // Screen point (5, 5) lies off the 2 x 2 item.
  engine::Input::InjectPointerDown(0, Vector2(5, 5));
  // The same time on the model is enough to start painting, so an empty ring here is due to the
  // position alone.
  StepSeconds(1.6);
  EXPECT_EQ(paint->loading->fillAmount(), 0.0f);
  EXPECT_FALSE(painter->enabled());
  Hold(Vector2(100, 100), 1.6);
  EXPECT_TRUE(painter->enabled());
  // Once full, leaving the model keeps painting.
  Hold(Vector2(5, 5), 0.2);
  EXPECT_TRUE(painter->enabled());
}

TEST_F(DragPaintTest, SetColorSwitchesBetweenPaintingAndErasing) {
  GameObject* eraserLook = GameObject::Create("Eraser look");
  GameObject* brushLook = GameObject::Create("Brush look");
  paint->subtractiveVisuals = eraserLook;
  paint->nonSubtractiveVisuals = brushLook;
  paint->loadingGroupSubtractiveLocalPosition = Vector3(0, -0.2f, 0);
  struct Case {
    bool erasing;
    engine::PaintBlendMode mode;
    Vector3 rotation;
    float ringY;
  };
  // Erasing comes first, so the second case also proves that every setting returns to its painting
  // value.
  for (const Case& c : {Case{true, engine::PaintBlendMode::Subtractive, Vector3(-30, 0, 0), -0.2f},
                        Case{false, engine::PaintBlendMode::AlphaBlend, Vector3(0), 0.2f}}) {
    paint->SetColor(Color(0.2f, 0.4f, 0.6f, 0.5f), c.erasing, false);
    EXPECT_EQ(paint->subtractive, c.erasing);
    EXPECT_EQ(sphere->blendMode(), c.mode);
    EXPECT_EQ(sphere->brush.channelWeights, engine::Vector4(1.0f));
    EXPECT_EQ(sphere->color(), Color(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(drag->brushDraggingRotation, c.rotation);
    EXPECT_EQ(eraserLook->activeSelf(), c.erasing);
    EXPECT_EQ(brushLook->activeSelf(), !c.erasing);
    // The ring is drawn opaque although the paint colour has alpha 0.5; the painter itself keeps
    // the 0.5.
    EXPECT_EQ(paint->loading->color(), Color(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_NEAR(paint->loadingGroup->transform()->localPosition().y, c.ringY, 1e-6f);
  }
  paint->SetBrushRadiusScale(2.0f);
  // The scale applies to the brush radius from the set-up: 0.15 * 2 = 0.3.
  EXPECT_FLOAT_EQ(sphere->radius(), 0.3f);
}

TEST_F(DragPaintTest, AForcedDragPaintsFromTheBarWithTheBrushOffset) {
  int forced = 0;
  tokens.push_back(DragOnScreen::OnForcedDrag.Add([&](DragOnScreen* d) { forced += d == drag; }));
  engine::Input::InjectPointerDown(0, Vector2(100, 20));
  Step();
  paint->ForceValidateDrag();
  EXPECT_TRUE(drag->validDrag);
  EXPECT_TRUE(painter->forceDrag);
  EXPECT_EQ(forced, 1);
  const Vector3 s = cam->WorldToScreenPoint(drag->brush->transform()->position());
  // The offset is the brush's screen position minus the finger's, so adding it to the finger lands
  // on the brush. With the brush at (100, 60) and the finger at (100, 20) it would be (0, 40).
  EXPECT_NEAR(painter->screenPositionOffset.x, s.x - 100.0f, 1e-3f);
  EXPECT_NEAR(painter->screenPositionOffset.y, s.y - 20.0f, 1e-3f);
  // Again while that drag is held: nothing changes.
  painter->forceDrag = false;
  paint->ForceValidateDrag();
  EXPECT_EQ(forced, 1);
  EXPECT_FALSE(painter->forceDrag);
}

TEST_F(DragPaintTest, TheMaskBlinksOnThePaintTargetsMaterial) {
  engine::Material* m = itemRenderer->sharedMaterial();
  paint->ShowMask();
  EXPECT_TRUE(engine::Tweens::IsTweening(itemRenderer));
  // The opening tween on the renderer must have ended by now; the blink measured afterwards no
  // longer shows up as a tween.
  StepSeconds(0.6);
  EXPECT_FALSE(engine::Tweens::IsTweening(itemRenderer));
  // Not dragging: the blink stays between 0.1 and 0.2 of the shown colour.
  StepSeconds(1.0);
  const float a = m->GetColor("_ShowMask").a;
  // The limits are 0.05 wider than the blink range on both sides, because the sample can fall at
  // any phase.
  EXPECT_GT(a, 0.05f);
  EXPECT_LT(a, 0.25f);
}

TEST_F(DragPaintTest, GlitterAndTheWetTipFollowThePainting) {
  // Glitter: an emitter leaving flakes under the painting step's root.
  GameObject* glitter = GameObject::Create("Glitter");
  GameObject* emitterObject = GameObject::Create("Glitter emitter");
  auto* emitter = emitterObject->AddComponent<engine::ParticleSystem>();
  emitter->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  auto* flakes = emitterObject->AddComponent<ParticleCollisionMeshGenerator>();
  GameObject* glitterRoot = GameObject::Create("Glitter root");
  GameObject* wet = GameObject::Create("Wet tip");
  // The root is switched off and on again so that enabling runs once more with the glitter fields
  // filled in. That is when the flakes' parent is set and the wet tip hidden.
  root->SetActive(false);
  paint->glitter = glitter;
  paint->glitterEmitter = emitter;
  paint->glitterRoot = glitterRoot->transform();
  root->AddComponent<DragPaintEnable>()->toEnableOnPaint = wet;
  root->SetActive(true);
  EXPECT_EQ(flakes->generatedMeshParent.get(), glitterRoot->transform());
  EXPECT_FALSE(wet->activeSelf());

  paint->SetColor(Color(1, 0, 0, 1), false, true);
  EXPECT_TRUE(glitter->activeSelf());
  engine::Input::InjectPointerDown(0, Vector2(100, 100));
  StepSeconds(1.55);
  ASSERT_TRUE(painter->enabled());
  EXPECT_TRUE(wet->activeSelf());
  StepSeconds(0.3);
  EXPECT_TRUE(emitter->isPlaying());
  engine::Input::InjectPointerUp(0, Vector2(100, 100));
  StepSeconds(0.1);
  // Asks about emission rather than playback, since flakes already in the air may outlive the
  // release.
  EXPECT_FALSE(emitter->isEmitting());
  EXPECT_FALSE(wet->activeSelf());
}

class DelayedTransformTest : public testing_support::TestWorld {};

TEST_F(DelayedTransformTest, LagsWithinItsRadiusFollowsBeyondItAndReturnsWhenNotDelayed) {
  GameObject* parent = GameObject::Create("Brush");
  GameObject* tipObject = GameObject::Create("Tip");
  // The tip is a real child, so moving the parent would normally carry it along. Staying put means
  // the component puts its world position back.
  tipObject->transform()->set_parent(parent->transform());
  auto* tip = tipObject->AddComponent<DelayedTransform>();
  tip->lookAtParent = false;
  // Within the radius the tip stays put.
  parent->transform()->set_position(Vector3(0.05f, 0, 0));
  Step();
  EXPECT_NEAR(tipObject->transform()->position().x, 0.0f, 1e-6f);
  // Beyond it, it closes 0.35 of the way to the radius per frame.
  parent->transform()->set_position(Vector3(1.0f, 0, 0));
  Step();
  // The radius is 0.1, so the tip has 1.0 - 0.1 = 0.9 to close and covers 0.35 of it: 0.315. The
  // next check starts from there and adds half of the remaining 0.685, giving 0.6575.
  EXPECT_NEAR(tipObject->transform()->position().x, 0.35f * 0.9f, 1e-5f);
  // Not delayed, it goes half way back to the anchor per frame.
  tip->delayed = false;
  Step();
  EXPECT_NEAR(tipObject->transform()->position().x, 0.315f + 0.5f * (1.0f - 0.315f), 1e-5f);
}

class DragOnScreenTest : public DragPaintTest {};

TEST_F(DragOnScreenTest, AFlickTiltsTheBrushByTheAveragedVelocityAndTheTiltStays) {
  // Leaves only the drag running, so the ring and painter cannot affect the result.
  paint->set_enabled(false);
  // A factor of 1 takes the target tilt over in full each frame, with no smoothing lag to allow
  // for.
  drag->brushRotationLerp = 1.0f;
  engine::Input::InjectPointerDown(0, Vector2(20, 100));
  Step();
  // 4 pixels per 1/60 s frame to the right: 1.2 screen widths per second.
  for (int i = 1; i <= 40; ++i) Hold(Vector2(20.0f + 4.0f * i, 100), 1.0 / 60.0);
  engine::Input::InjectPointerUp(0, Vector2(180, 100));
  Step();
  Step();
  const Vector3 euler = engine::Quat::EulerAngles(drag->brush->transform()->rotation());
  // 0 about x, up to 35 degrees about y.
  const float y = euler.y > 180.0f ? euler.y - 360.0f : euler.y;
  EXPECT_GT(y, 5.0f);
  EXPECT_LE(y, 35.0f + 1e-3f);
  // The drag position at the right edge is (1, y) and stays after the drag.
  engine::Input::InjectPointerDown(0, Vector2(100, 100));
  Step();
  Hold(Vector2(199, 100), 0.1);
  EXPECT_NEAR(drag->GetDragPosition().x, 0.99f, 0.011f);
  engine::Input::InjectPointerUp(0, Vector2(199, 100));
  Step();
  EXPECT_NEAR(drag->GetDragPosition().x, 0.99f, 0.011f);
}

}  // namespace
