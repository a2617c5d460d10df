/*
 * Runs a molding step on a small sculptable grid under a turntable, with brush, camera and level
 * built in code. A test first sets up receivers and the level's head zones, then calls MakeStep
 * and Init, and afterwards sculpts by calling the mesh directly instead of through input. That
 * order matters, because Init matches brush zones against what the level and the model hold at
 * that moment. The flags for one-step molding and camera zoom are static, so the tests that change
 * them put them back by hand.
 */
#include "steps/molding_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "game/camera_blend.h"
#include "sculpt/sculpt_fixture.h"
#include "steps/sculpt_camera_zoom.h"
#include "steps/snap_receiver.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Vector3;
using Game::MoldingStep;
using Zone = SculptableBrush::SculptZone;

// The pointers below belong to the current world. Several tests call SetUp again to start over,
// after which older copies of these pointers must not be used.
class MoldingStepTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    cam = sculpt_test::MakeMainCamera();
    turntable = GameObject::Create("Turntable");
    rotate = turntable->AddComponent<RotateOnDrag>();
    // The grid has 25 vertices, a number the score test counts on.
    model = sculpt_test::MakeSculptModel(sculpt_test::GridData(5, 0.1f, 0.3f), 100.0f, "Item");
    model.go->transform()->SetParent(turntable->transform(), false);
    level = engine::World::Get().CreateAsset<Level>();
    level->set_name("Test Level");
    marker = GameObject::Create("Marker");
    marker->AddComponent<engine::SpriteRenderer>();
    // The marker serves as the prefab of the zones, so the original stays hidden.
    marker->SetActive(false);
  }

  // The step with its brush (two tools) under it; zones by tag.
  MoldingStep* MakeStep(const std::vector<std::string>& zoneTags = {}) {
    GameObject* go = GameObject::Create("Mold");
    // Inactive while it is put together, so that the activation at the end of this function finds
    // the brush, tools, zones and camera already assigned.
    go->SetActive(false);
    step = go->AddComponent<MoldingStep>();
    GameObject* brushObject = GameObject::Create("Brush");
    brushObject->transform()->SetParent(go->transform(), false);
    brushObject->AddComponent<SphericalDrag>();
    brush = brushObject->AddComponent<SculptableBrush>();
    // This size and the strength below are the base values that the factor test multiplies by
    // hand.
    brush->brushSize = 0.1f;
    brush->globalStrengthMultiplier = 2.0f;
    for (int i = 0; i < 2; ++i) {
      SculptableBrush::Tool t;
      t.tip = GameObject::Create("Tip " + std::to_string(i));
      t.brushMaxStrength = 0.1f;
      brush->tools.push_back(t);
    }
    for (const std::string& tag : zoneTags) {
      Zone z;
      z.tag = tag;
      z.prefab = marker;
      brush->zones.push_back(z);
    }
    step->sculptableBrush = brush;
    step->cam = cam;
    go->SetActive(true);
    return step;
  }
  void AddReceiver(const std::string& tag, float x) {
    GameObject* go = GameObject::Create(tag);
    // Receivers belong under the model, because that is where the step looks for them. Add them
    // before Init.
    go->transform()->SetParent(model.go->transform(), false);
    go->transform()->set_localPosition(Vector3(x, 0.1f, 0.0f));
    go->AddComponent<SnapReceiver>()->snapTag = tag;
  }
  // Gives the level a single part, which the step takes as its Head part. Any parts set before are
  // replaced.
  void HeadZones(const std::vector<std::pair<std::string, Vector3>>& zones) {
    Level::PartInfo head;
    for (const auto& [tag, offset] : zones) {
      Level::SculptZone z;
      z.tag = tag;
      z.offset = offset;
      head.sculptZones.push_back(z);
    }
    level->parts = {head};
  }
  void Init() { step->InitWith(level, nullptr, model.go); }
  // Strokes the whole grid until the mesh reaches `progress` of the way.
  void SculptTo(float progress) {
    SculptableMesh* mesh = step->GetSculptableMesh();
    // The cap on strokes ends the loop if the mesh stops making progress, so a fault shows as a
    // failed expectation and not as a hang. The small strength keeps the overshoot past the target
    // low.
    for (int i = 0; i < 1000 && mesh->GetProgression() < progress; ++i)
      mesh->ModifyMesh(Vector3(0.0f, 0.0f, -0.3f), 1.0f, 0.0005f, false);
  }

  engine::Camera* cam = nullptr;
  GameObject* turntable = nullptr;
  RotateOnDrag* rotate = nullptr;
  sculpt_test::SculptModel model;
  Level* level = nullptr;
  GameObject* marker = nullptr;
  MoldingStep* step = nullptr;
  SculptableBrush* brush = nullptr;
};

// A zone is on when the level names its tag and a receiver of that tag is still left for it. The
// brush's zones are served in their order.
TEST_F(MoldingStepTest, TheLevelsHeadPartSwitchesZonesOnPerTagUpToTheNumberOfReceivers) {
  struct Case {
    std::vector<std::string> brushZones;
    std::vector<std::pair<std::string, float>> receivers;
    std::vector<std::pair<std::string, Vector3>> head;
    bool noHead;
    std::vector<bool> on;
    const char* what;
  };
  const Vector3 off(0.0f, 0.05f, -0.01f);
  // In the first case the level names "ear" once and the model has two ear receivers, so the first
  // two of the three ear zones go on and the third stays off.
  const std::vector<Case> cases = {
      {{"ear", "ear", "ear"}, {{"ear", -0.1f}, {"ear", 0.1f}}, {{"ear", off}}, false, {true, true, false},
       "three zones of a tag, two receivers"},
      {{"ear", "nose"}, {{"ear", 0.1f}, {"nose", 0.0f}}, {{"nose", off}}, false, {false, true},
       "a tag the level does not name is off"},
      {{"ear"}, {{"ear", 0.1f}}, {}, true, {false}, "no head part: every zone off"},
      {{"belly"}, {}, {{"belly", off}}, false, {false}, "a tag without a receiver is off"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh world, since receivers and brush zones from the case before would
    // change the counts.
    SetUp();
    for (const auto& [tag, x] : c.receivers) AddReceiver(tag, x);
    if (c.noHead)
      level->parts.clear();
    else
      HeadZones(c.head);
    MakeStep(c.brushZones);
    Init();
    ASSERT_EQ(brush->zones.size(), c.on.size()) << c.what;
    for (std::size_t i = 0; i < c.on.size(); ++i) {
      EXPECT_EQ(brush->zones[i].enabled, c.on[i]) << c.what << ", zone " << i;
      if (c.on[i]) {
        // A zone that is on takes the level's offset as its position. Both ear zones get the same
        // one, although their receivers stand at different x.
        EXPECT_EQ(brush->zones[i].localPosition, off) << c.what;
      }
    }
    TearDown();
  }
  // The loop ended with TearDown, so a world is set up again for the one GoogleTest calls after
  // the test.
  SetUp();
}

TEST_F(MoldingStepTest, WithoutStrokesTheStepWaits) {
  MakeStep();
  Init();
  StepFrames(120, 0.5);  // a minute of game time in coarse frames
  // Time alone must not move the progress. Only strokes do.
  EXPECT_EQ(step->GetProgression(), 0.0f);
  EXPECT_EQ(step->GetSculptableMesh()->GetProgression(), 0.0f);
}

TEST_F(MoldingStepTest, MissingZonesAndReceiversAreLoggedOnceNamingTheStep) {
  HeadZones({{"belly", Vector3(0.0f)}});
  // Two zones share the tag without a receiver, yet one error is expected: the message is per tag,
  // not per zone.
  MakeStep({"belly", "belly"});
  Init();
  EXPECT_TRUE(Logged(LogLevel::Error, "MoldingStep: Mold: sculpt zone tag belly has no snap receiver on Item"));
  EXPECT_EQ(Count(LogLevel::Error), 1);

  // The new level has no parts, which leads to the other message.
  SetUp();
  MakeStep({"ear"});
  Init();
  EXPECT_TRUE(
      Logged(LogLevel::Error, "MoldingStep: Mold: the level Test Level has no sculpt zones for its Head part; every zone is off"));
  // With one-step molding the player still sculpts the whole mesh.
  EXPECT_TRUE(brush->canSculpt);
  EXPECT_TRUE(step->GetSculptableMesh()->isPrepared());
}

TEST_F(MoldingStepTest, ProgressScoreAndTheFinishingMorph) {
  MakeStep();
  // -1 means unrated. A score from 0 upwards exists once Init has found a mesh.
  EXPECT_EQ(step->GetScore(), -1);
  Init();
  EXPECT_EQ(step->GetScore(), 0);
  SculptTo(0.42f);
  const float raw = step->GetRawProgression();
  // The shown progress is stretched so that it is full when the raw value reaches 0.95. A raw
  // value of 0.42 shows as about 0.442.
  EXPECT_NEAR(step->GetProgression(), raw / 0.95f, 1e-6f);
  EXPECT_EQ(step->GetScore(), static_cast<int>(std::ceil(raw * 100.0f - 1e-4f)));
  EXPECT_TRUE(brush->enabled());

  SculptTo(0.95f);
  // Reaching the threshold counts as fully sculpted: the raw value jumps to 1, the brush goes off
  // and the mesh morphs the rest of the way by itself.
  EXPECT_EQ(step->GetRawProgression(), 1.0f);
  EXPECT_FALSE(brush->enabled());
  EXPECT_TRUE(step->GetSculptableMesh()->isFinishingUp());
  // Held just below 1 while the morph runs, so that the step does not count as done before the
  // shape is final.
  EXPECT_FLOAT_EQ(step->GetProgression(), 0.99999f);
  // Long enough for the finishing morph to end, which releases the progress to 1.
  StepSeconds(0.7);
  EXPECT_FLOAT_EQ(step->GetProgression(), 1.0f);
  EXPECT_EQ(step->GetScore(), 100);
  step->Complete();
  EXPECT_FALSE(brush->canSculpt);
  EXPECT_TRUE(Logged(LogLevel::Info, "Molding step Mold complete: score 100"));
}

TEST_F(MoldingStepTest, ScoresTakeProgressUpToTheNextWholeNumberWithoutFloatNoise) {
  MakeStep();
  Init();
  SculptableMesh* mesh = step->GetSculptableMesh();
  // 25 vertices: each one done adds 0.04.
  mesh->ModifyMesh(Vector3(0.0f, 0.0f, -0.3f), 0.001f, 100.0f, false);  // the middle vertex only
  EXPECT_NEAR(step->GetRawProgression(), 0.04f, 1e-6f);
  // Rounding 4.0000001 up would give 5. Taking off 0.0001 first leaves 3.9999, which rounds up to
  // 4.
  EXPECT_EQ(step->GetScore(), 4) << "0.04 * 100 in floats is 4.0000001";
}

TEST_F(MoldingStepTest, InitialisingAgainDoesNotCompoundTheLevelsFactors) {
  level->moldingScale = 2.0f;
  level->moldingStrengthScale = 3.0f;
  step = MakeStep();
  // A curve with two keys is in use here, so the tool's strength is among the values that repeated
  // calls might compound.
  step->deformationMetricMultiplier = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 3.0f);
  Init();
  const float size = brush->brushSize;
  const float strength = brush->globalStrengthMultiplier;
  const float toolMax = brush->tools[0].brushMaxStrength;
  // The brush size of 0.1 times the level's scale of 2.
  EXPECT_FLOAT_EQ(size, 0.2f);
  EXPECT_FLOAT_EQ(strength, 2.0f * 3.0f * MoldingStep::MoldingStrengthScale);
  // Each Init has to start from the values the brush had at first. Scaling the current ones again
  // would take the size from 0.2 to 0.4 and then 0.8.
  Init();
  Init();
  EXPECT_FLOAT_EQ(brush->brushSize, size);
  EXPECT_FLOAT_EQ(brush->globalStrengthMultiplier, strength);
  EXPECT_FLOAT_EQ(brush->tools[0].brushMaxStrength, toolMax);

  // A curve of one key is ignored.
  SetUp();
  MakeStep();
  step->deformationMetricMultiplier = engine::AnimationCurve({engine::Keyframe(0.0f, 5.0f)});
  Init();
  // The tool keeps the strength MakeStep gave it. The single key's value of 5 has no effect.
  EXPECT_FLOAT_EQ(brush->tools[0].brushMaxStrength, 0.1f);
}

TEST_F(MoldingStepTest, MoldTagDecidesActivationByTheTaggedReceiversOccupant) {
  AddReceiver("hat", 0.0f);
  MakeStep();
  // Without a mold tag the step accepts any model, whether its receivers are taken or not.
  EXPECT_TRUE(step->AcceptsActivation(model.go));
  step->moldTag = "hat";
  EXPECT_FALSE(step->AcceptsActivation(model.go)) << "free";
  GameObject* hat = GameObject::Create("hat piece");
  hat->set_tag("hat");
  // Fills the receiver as an earlier step of the level would have done.
  SnapReceiver::FindSnapReceivers(model.go, "hat")[0]->Snap(hat, true);
  EXPECT_TRUE(step->AcceptsActivation(model.go)) << "taken";
  step->moldTag = "scarf";
  EXPECT_FALSE(step->AcceptsActivation(model.go)) << "no such receiver";
  Init();
  EXPECT_TRUE(Logged(LogLevel::Error,
                     "Couldn't find tag to mold: scarf in: Mold is it forced placed a previous step?"));
  EXPECT_TRUE(Logged(LogLevel::Error, "Couldn't find sculptable mesh for step: Mold"));
  // Nothing to mold: the level goes on past the step, unrated.
  EXPECT_FLOAT_EQ(step->GetProgression(), 1.0f);
  EXPECT_EQ(step->GetScore(), -1);
}

TEST_F(MoldingStepTest, AModelThatCantBeSculptedLetsTheLevelGoOn) {
  engine::MeshData empty;
  // A model whose mesh exists but has no vertices. This takes another path than the missing mesh
  // in the test above.
  auto hollow = sculpt_test::MakeSculptModel(std::move(empty), 0.0f, "Hollow");
  hollow.go->transform()->SetParent(turntable->transform(), false);
  MakeStep();
  step->InitWith(level, nullptr, hollow.go);
  EXPECT_TRUE(Logged(LogLevel::Error, "SculptableMesh: Hollow has a mesh without vertices"));
  EXPECT_FLOAT_EQ(step->GetProgression(), 1.0f);
  EXPECT_TRUE(step->GoesAutomaticallyToNextStep());
}

TEST_F(MoldingStepTest, ClearMidWayWithoutACameraBlendGoesBackToThePoseAtInit) {
  MakeStep();
  Init();  // no CameraBlendDone: the sequencer snapped in
  SculptTo(0.3f);
  // Moves the camera off, so that the way back can be seen.
  cam->transform()->set_position(Vector3(3.0f, 3.0f, 3.0f));
  int resets = 0;
  step->OnReset.Add([&] { ++resets; });
  step->Reset();
  // The pose the camera had when Init ran, which the step remembered because no blend had reported
  // its end.
  EXPECT_NEAR(engine::Vec3::Distance(cam->transform()->position(), Vector3(0.0f, 0.0f, -5.0f)), 0.0f, 1e-5f);
  EXPECT_EQ(step->GetRawProgression(), 0.0f);
  // Reset takes the mesh itself back to its starting shape, not just the step's own count.
  EXPECT_FLOAT_EQ(step->GetSculptableMesh()->GetProgression(), 0.0f);
  EXPECT_EQ(resets, 1);
  // After a blend, its end pose is the one Clear goes back to.
  cam->transform()->set_position(Vector3(1.0f, 0.0f, -5.0f));
  // Replaces the remembered pose with the current one, so it has to be called when the camera has
  // arrived.
  step->CameraBlendDone();
  cam->transform()->set_position(Vector3(3.0f, 3.0f, 3.0f));
  step->Reset();
  EXPECT_NEAR(cam->transform()->position().x, 1.0f, 1e-5f);
}

TEST_F(MoldingStepTest, TheSecondToolEntersOnlyWithoutOneStepMolding) {
  AddReceiver("ear", 0.1f);
  HeadZones({{"ear", Vector3(0.0f)}});
  MakeStep({"ear"});
  Init();
  EXPECT_EQ(brush->GetSelectedTool(), &brush->tools[0]) << "zones on: the first tool";
  // Raised by hand in place of finishing the zones with strokes.
  brush->OnFinishedZones.Raise();
  EXPECT_EQ(brush->GetSelectedTool(), &brush->tools[0]) << "one-step molding: no second tool";

  // The flag is read when the event comes, so changing it after Init still takes effect.
  MoldingStep::OneStepMolding = false;
  brush->OnFinishedZones.Raise();
  EXPECT_EQ(brush->GetSelectedTool(), &brush->tools[1]);
  EXPECT_FALSE(brush->tools[1].tip->activeSelf()) << "hidden until it enters";
  EXPECT_TRUE(brush->sculptWithoutZones);
  // Compares addresses: the turntable has to use the step's own settings object and not a copy.
  EXPECT_EQ(&rotate->currentSettings(), &step->tool2Settings);
  StepSeconds(1.2);  // the camera blend, then the tool's entrance begins
  EXPECT_TRUE(brush->tools[1].tip->activeSelf());
  // Called while the second tool is still entering. Reset has to finish that movement first, or it
  // would go on moving things after the first tool is back.
  step->Reset();  // completes what is still moving
  EXPECT_EQ(brush->GetSelectedTool(), &brush->tools[0]);
  // Static, so later tests would run with two tools if it stayed off.
  MoldingStep::OneStepMolding = true;
}

TEST_F(MoldingStepTest, TheCameraZoomFollowsZonesOnlyWhenEnabled) {
  Game::SculptCameraZoom* zoom = cam->gameObject()->AddComponent<Game::SculptCameraZoom>();
  zoom->sculptingFov = 40.0f;
  Zone z;
  // The event is static and carries the zone's address. The zone is a local that lives to the end
  // of the test, longer than the zoom may need it.
  SculptableBrush::OnZoneActivated.Raise(&z);
  StepSeconds(0.3);
  // The zoom is off by default, so the field of view stays at 60.
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 60.0f);
  Game::SculptCameraZoom::Enabled = true;
  // Raised again because the first event was ignored and is not made up for when the zoom is
  // switched on.
  SculptableBrush::OnZoneActivated.Raise(&z);
  StepSeconds(0.3);
  EXPECT_NEAR(cam->fieldOfView(), 40.0f, 1e-4f);
  SculptableBrush::OnZoneFinished.Raise(&z);
  StepSeconds(0.3);
  // The end of the zone brings back the field of view from before the zoom.
  EXPECT_NEAR(cam->fieldOfView(), 60.0f, 1e-4f);
  // Static like the molding flag, so it goes back to its default for the tests that follow.
  Game::SculptCameraZoom::Enabled = false;
}

}  // namespace
