// The step base and the step sequencer: skipping and camera blends, the end
// of a sequence, re-entrant moves, the pause, automatic moves, and the
// environment colliders a step switches off.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "game/game_manager.h"
#include "game/level_build_services.h"
#include "game/steps.h"
#include "support/pause/pause.h"
#include "testing/test_world.h"
#include "game/flow_test_support.h"

using engine::LogLevel;
using engine::Vector3;

namespace {

// A step whose answers the test sets, writing what happens to it in a journal.
// A rotate controller that keeps what the sequencer hands it.
class RecordingRotateController : public RotateOnDragBase {
  ENGINE_COMPONENT(RecordingRotateController)

 public:
  RecordingRotateController() = default;
  RecordingRotateController(const RecordingRotateController& other) = default;

  engine::Component* step = nullptr;
  engine::Quaternion from{1.0f, 0.0f, 0.0f, 0.0f};
  // InvalidateDrag only ever lowers this and nothing raises it again, so false means that it was
  // called at some time since creation.
  bool dragValid = true;

  void SetSettings(Settings* record, const engine::Object* owner) override {
    settings_ = record;
    // The owner arrives const but sharedSettingsOwner hands it out non-const, hence the cast.
    owner_ = const_cast<engine::Object*>(owner);
  }
  Settings* sharedSettings() const override { return settings_; }
  engine::Object* sharedSettingsOwner() const override { return owner_; }
  // Keeps the address of the record, not a copy, with the step as its owner. The test can then
  // compare pointers to see that the controller works on the step's own settings.
  void BeginStep(engine::Component* s, Settings& record, const engine::Quaternion& rotation) override {
    step = s;
    SetSettings(&record, s);
    from = rotation;
  }
  void Reset(bool) override {}
  void InvalidateDrag() override { dragValid = false; }
  void SnapDragTargetRotation() override {}

 private:
  Settings* settings_ = nullptr;
  engine::Object* owner_ = nullptr;
};

// The answers are plain fields read at every call, so a test may change them in the middle of a
// move, for instance to release a step that was holding the sequencer back.
class TestStep : public Game::Step {
  ENGINE_COMPONENT(TestStep)

 public:
  TestStep() = default;
  TestStep(const TestStep& other) = default;

  float progress = 0.0f;
  bool accepts = true;
  bool canGoNow = true;
  bool goesAuto = false;
  // Shared with the fixture, so that steps and events write into one list and a single comparison
  // proves their order. It stays null for steps made outside MakeSteps, and Note then writes
  // nothing.
  std::shared_ptr<std::vector<std::string>> journal;
  int inits = 0;
  int blendsDone = 0;

  // The base does its work first; inits then counts how often the sequencer has initialised the
  // step, replays included.
  void InitWith(Level* l, const Level::Override* o, engine::GameObject* r) override {
    Step::InitWith(l, o, r);
    ++inits;
  }
  float GetProgression() override { return progress; }
  int GetScore() override { return -1; }
  // The base call must stay: it marks the step complete, which isComplete reports.
  void Complete() override {
    Step::Complete();
    Note("complete");
  }
  void CameraBlendDone() override { ++blendsDone; }
  bool AcceptsActivation(engine::GameObject*) override { return accepts; }
  bool GoesAutomaticallyToNextStep() override { return goesAuto; }
  bool CanGoToNextStepNow() override { return canGoNow; }
  void AllStepsFinished() override { Note("allFinished"); }

 private:
  void Note(const std::string& what) {
    if (journal) journal->push_back(gameObject()->name() + ":" + what);
  }
};

// The members are public because the table of SkipAndBlendTable holds lambdas that reach them
// through a plain StepsTest reference, which protected access would not allow.
class StepsTest : public testing_support::TestWorld {
 public:
  void SetUp() override {
    TestWorld::SetUp();
    // The pause is global state outside the world, so it is reset both before and after a test; a
    // pause left over would hold up the moves of the next one.
    Pause::ResetForTests();
    flow_test::UseFreshDataFolder();
    journal = std::make_shared<std::vector<std::string>>();
    listener = engine::GameObject::Create("listener");
    Steps::OnStepActivated.Add([this](Steps*, int i) { Note("activated:" + std::to_string(i)); }, listener);
    Steps::OnStepDeactivated.Add([this](Steps*, int i) { Note("deactivated:" + std::to_string(i)); }, listener);
    Steps::OnFinished.Add([this](Steps*) { Note("finished"); }, listener);
    Steps::OnDisabled.Add([this](Steps*) { Note("disabled"); }, listener);
    // The flag and the step's name go into one entry, for example "next:s1" for false and
    // "next:done:s1" for true.
    Steps::OnNextStep.Add([this](bool done, Game::Step* s) { Note(std::string("next:") + (done ? "done:" : "") + s->gameObject()->name()); },
                          listener);
    Steps::OnAutoMoveToNextStep.Add([this](Game::Step* s) { Note("auto:" + s->gameObject()->name()); }, listener);
  }
  void TearDown() override {
    Pause::ResetForTests();
    TestWorld::TearDown();
  }

  void Note(const std::string& what) { journal->push_back(what); }

  // A sequencer of `count` steps named s0, s1, ..., each with a camera at
  // (10 * i, 0, 0) unless `cameras` is false.
  Steps* MakeSteps(int count, bool cameras = true) {
    auto* go = engine::GameObject::Create("Sequencer");
    // The object stays inactive until its list is filled. Creation switches off every step it
    // finds, so a sequencer that woke up earlier would miss those added later.
    go->SetActive(false);
    sequencer = go->AddComponent<Steps>();
    sequencer->root = engine::GameObject::Create("item");
    for (int i = 0; i < count; ++i) {
      auto* stepObject = engine::GameObject::Create("s" + std::to_string(i));
      auto* step = stepObject->AddComponent<TestStep>();
      step->journal = journal;
      if (cameras) {
        auto* camObject = engine::GameObject::Create("cam" + std::to_string(i));
        camObject->transform()->SetParent(stepObject->transform());
        // Set after the parent, as a world position. The step objects stand at the origin, so a
        // camera's x tells which step it belongs to: 0, 10, 20.
        camObject->transform()->set_position(Vector3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
        camObject->AddComponent<engine::Camera>();
      }
      sequencer->steps.emplace_back(step);
    }
    go->SetActive(true);
    return sequencer;
  }
  // The cast is unchecked and holds because every test here fills the list with TestStep objects
  // only.
  TestStep* StepOf(int i) { return static_cast<TestStep*>(sequencer->steps[static_cast<std::size_t>(i)].get()); }
  engine::Camera* CameraOf(int i) { return StepOf(i)->GetComponentInChildren<engine::Camera>(true); }
  bool Has(const std::string& entry) const {
    return std::find(journal->begin(), journal->end(), entry) != journal->end();
  }

  std::shared_ptr<std::vector<std::string>> journal;
  engine::GameObject* listener = nullptr;
  Steps* sequencer = nullptr;
};

TEST_F(StepsTest, CreationSwitchesEveryStepOffAndPlayActivatesTheFirst) {
  MakeSteps(3);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(StepOf(i)->gameObject()->activeSelf());
  sequencer->Play();
  EXPECT_TRUE(sequencer->isStarted());
  EXPECT_TRUE(StepOf(0)->gameObject()->activeSelf());
  EXPECT_EQ(StepOf(0)->inits, 1);
  // One entry in all: switching the steps off at creation must not be announced as a deactivation.
  EXPECT_EQ(*journal, std::vector<std::string>{"activated:0"});
}

// Which step a move lands on, and whether the camera blends into it.
TEST_F(StepsTest, SkipAndBlendTable) {
  // Each row describes one GoToNextStep from step 0. landsOn is the index reached, and blends
  // tells whether the camera glides there or is at its own place from the start.
  struct Case {
    const char* name;
    int count;
    // Runs after the sequencer is built and before Play, so it can change both the steps and the
    // sequencer.
    std::function<void(StepsTest&)> setup;
    int landsOn;
    bool blends;
  };
  // The snap-out that counts belongs to the step just before the landing. With step 1 refusing,
  // its own camSnapOut stops the blend into step 2, while camSnapOut on step 0 no longer matters.
  // A refusing last step is taken all the same, as there is nothing after it to move to.
  const std::vector<Case> cases = {
      {"plain move blends", 3, [](StepsTest&) {}, 1, true},
      {"a refusing step is skipped", 3, [](StepsTest& t) { t.StepOf(1)->accepts = false; }, 2, true},
      {"the skipped step's snap-out stops the blend", 3,
       [](StepsTest& t) {
         t.StepOf(1)->accepts = false;
         t.StepOf(1)->camSnapOut = true;
       },
       2, false},
      {"the left step's snap-out is not asked after a skip", 3,
       [](StepsTest& t) {
         t.StepOf(1)->accepts = false;
         t.StepOf(0)->camSnapOut = true;
       },
       2, true},
      {"the left step's snap-out without a skip", 3, [](StepsTest& t) { t.StepOf(0)->camSnapOut = true; }, 1, false},
      {"the last step is taken without asking", 2, [](StepsTest& t) { t.StepOf(1)->accepts = false; }, 1, true},
      {"snap-in stops the blend", 3, [](StepsTest& t) { t.StepOf(1)->camSnapIn = true; }, 1, false},
      {"no blend duration, no blend", 3, [](StepsTest& t) { t.sequencer->camerasBlendDuration = 0.0f; }, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework sets a fixture up once per test, not per row. Each row therefore throws
    // the world away and runs SetUp itself, which also gives it an empty journal and a new
    // listener.
    engine::World::Reset();
    SetUp();
    MakeSteps(c.count);
    sequencer->camerasBlendDuration = 0.25f;
    c.setup(*this);
    sequencer->Play();
    // No camera of this test ever stands at this position, so an activation that never comes is
    // told apart from one at the origin.
    Vector3 cameraAtActivation(-1.0f);
    // Added after Play so that only the move is watched. The position has to be read inside the
    // event, because by the next frame a blend would have moved the camera on.
    Steps::OnStepActivated.Add(
        [&](Steps*, int i) {
          if (i == c.landsOn) cameraAtActivation = CameraOf(i)->transform()->position();
        },
        listener);
    sequencer->GoToNextStep();
    EXPECT_EQ(sequencer->GetCurrentStepIndex(), c.landsOn);
    EXPECT_TRUE(StepOf(c.landsOn)->gameObject()->activeSelf());
    EXPECT_FALSE(StepOf(0)->gameObject()->activeSelf());
    // The next entry of the list is named, even when it is then skipped.
    EXPECT_TRUE(Has("next:s1"));
    // A blend puts its first pose (the previous camera's) on before the activation.
    EXPECT_EQ(cameraAtActivation, c.blends ? Vector3(0.0f) : Vector3(10.0f * static_cast<float>(c.landsOn), 0, 0));
    // Longer than the blend of 0.25 s, so the camera must by now stand exactly at its own place,
    // whether it blended or not.
    StepSeconds(0.3);
    EXPECT_EQ(CameraOf(c.landsOn)->transform()->position(), Vector3(10.0f * static_cast<float>(c.landsOn), 0, 0));
    // CameraBlendDone belongs to a finished blend; a move without one makes no such call.
    EXPECT_EQ(StepOf(c.landsOn)->blendsDone, c.blends ? 1 : 0);
  }
}

TEST_F(StepsTest, BlendDurationScalesWithTheNextStepsFactor) {
  MakeSteps(2);
  sequencer->camerasBlendDuration = 0.25f;
  // The blend now takes 0.25 * 2 = 0.5 s. The 0.375 s stepped below are 0.75 of it, and a further
  // 0.15 s make 0.525 s, just past its end.
  StepOf(1)->camBlendDurationMult = 2.0f;
  sequencer->Play();
  sequencer->GoToNextStep();
  StepSeconds(0.375);
  EXPECT_EQ(StepOf(1)->blendsDone, 0);
  // The eased value is 10 * 0.9375 = 9.375. The tolerance leaves room for the blend standing a
  // frame earlier or later than the exact time.
  const float x = CameraOf(1)->transform()->position().x;
  // 0.75 of the way, eased: 1 - 0.25^2.
  EXPECT_NEAR(x, 10.0f * (1.0f - 0.25f * 0.25f), 0.3f);
  StepSeconds(0.15);
  EXPECT_EQ(StepOf(1)->blendsDone, 1);
  EXPECT_EQ(CameraOf(1)->transform()->position(), Vector3(10, 0, 0));
}

TEST_F(StepsTest, ACameraDestroyedMidBlendEndsItWithoutTheCall) {
  MakeSteps(2);
  sequencer->camerasBlendDuration = 0.25f;
  sequencer->Play();
  sequencer->GoToNextStep();
  Step(5);
  // Destroyed at once, not at the end of a frame, so the very next update of the blend already
  // finds its camera gone. The rest of the blend time then passes without an error or a
  // CameraBlendDone.
  engine::Object::DestroyImmediate(CameraOf(1)->gameObject());
  StepSeconds(0.3);
  EXPECT_EQ(StepOf(1)->blendsDone, 0);
}

TEST_F(StepsTest, LeavingTheLastStepEndsTheSequence) {
  MakeSteps(2);
  sequencer->Play();
  sequencer->GoToNextStep();
  journal->clear();
  sequencer->GoToNextStep();
  // The last step is completed and switched off first. Then every step, the ones left long ago
  // included, hears in list order that all are finished, and only after that do the sequencer's
  // own events follow, with its disabling as the last.
  const std::vector<std::string> expected = {"s1:complete", "deactivated:1", "s0:allFinished", "s1:allFinished",
                                             "finished", "disabled"};
  EXPECT_EQ(*journal, expected);
  EXPECT_FALSE(sequencer->enabled());
  EXPECT_FALSE(StepOf(1)->gameObject()->activeSelf());
  // A finished sequencer no longer moves on by itself.
  StepOf(1)->goesAuto = true;
  StepOf(1)->progress = 1.0f;
  Step(3);
  EXPECT_FALSE(Has("auto:s1"));
}

TEST_F(StepsTest, AMoveDuringAMoveOnlyWarns) {
  MakeSteps(3);
  sequencer->Play();
  // The delay of 1 s keeps the move pending while the second call arrives ten frames later.
  sequencer->GoToNextStep(1.0f, true);
  Step(10);
  sequencer->GoToNextStep();
  EXPECT_TRUE(Logged(LogLevel::Warning, "Already going to next step for: Sequencer ignoring"));
  EXPECT_EQ(sequencer->GetCurrentStepIndex(), 0);
  StepSeconds(1.1);
  // Index 1, not 2: the second call was dropped rather than queued behind the first.
  EXPECT_EQ(sequencer->GetCurrentStepIndex(), 1);
  EXPECT_FALSE(sequencer->isMovingToNextStep());
}

TEST_F(StepsTest, TheMoveWaitsWhilePausedAndWhileTheStepHoldsIt) {
  MakeSteps(2);
  sequencer->Play();
  // Two separate holds are on, the pause and the step's own refusal. They are released one at a
  // time, so each is shown to be enough by itself to keep the move waiting.
  Pause::DoPause(true);
  StepOf(0)->canGoNow = false;
  sequencer->GoToNextStep();
  Step(20);
  // Only the change of step waits. The step is completed as soon as the move is asked for, yet its
  // object stays active until the move goes through.
  EXPECT_TRUE(StepOf(0)->isComplete());
  EXPECT_TRUE(StepOf(0)->gameObject()->activeSelf());
  StepOf(0)->canGoNow = true;
  Step(20);
  EXPECT_EQ(sequencer->GetCurrentStepIndex(), 0);  // still paused
  Pause::DoPause(false);
  // With both holds gone a single frame is enough; the move was waiting, not cancelled.
  Step(1);
  EXPECT_EQ(sequencer->GetCurrentStepIndex(), 1);
  EXPECT_FALSE(StepOf(0)->gameObject()->activeSelf());
}

TEST_F(StepsTest, AFinishedAutomaticStepMovesOnAfterItsDelay) {
  MakeSteps(2);
  StepOf(0)->goesAuto = true;
  StepOf(0)->autoMoveToNextStepDelay = 0.5f;
  sequencer->Play();
  // goesAuto by itself starts nothing; the step must also report full progress, which comes next.
  Step(3);
  EXPECT_FALSE(Has("auto:s1"));
  StepOf(0)->progress = 1.0f;
  // The move is announced when the delay starts, not when it ends. The change itself is still
  // missing after 0.4 s and done after 0.6 s, around the set 0.5 s.
  Step(1);
  EXPECT_TRUE(Has("auto:s1"));
  EXPECT_FALSE(Has("next:s1"));  // no Next-button notice for a move on its own
  EXPECT_TRUE(sequencer->isMovingToNextStep());
  StepSeconds(0.4);
  EXPECT_EQ(sequencer->GetCurrentStepIndex(), 0);
  StepSeconds(0.2);
  EXPECT_EQ(sequencer->GetCurrentStepIndex(), 1);
}

TEST_F(StepsTest, PlayingAgainReinitialisesTheCurrentStep) {
  MakeSteps(2);
  sequencer->Play();
  sequencer->GoToNextStep();
  // In the middle of a sequence Play does not go back to step 0. It activates the current step
  // again, so InitWith runs once for the move and once more here.
  sequencer->Play();
  EXPECT_EQ(sequencer->GetCurrentStepIndex(), 1);
  EXPECT_EQ(StepOf(1)->inits, 2);
}

TEST_F(StepsTest, ActivationHandsTheRotateControllerItsStepsSettings) {
  auto* controllerObject = engine::GameObject::Create("turntable");
  controllerObject->transform()->set_localRotation(engine::Quat::Euler(0, 30, 0));
  auto* controller = controllerObject->AddComponent<RecordingRotateController>();
  auto* seqObject = engine::GameObject::Create("Sequencer");
  seqObject->SetActive(false);
  sequencer = seqObject->AddComponent<Steps>();
  // Set while the sequencer is still inactive, which is why this test builds its own instead of
  // calling MakeSteps. These steps have neither cameras nor a journal.
  sequencer->rotateOnDrag = controller;
  for (int i = 0; i < 2; ++i) {
    auto* step = engine::GameObject::Create("s" + std::to_string(i))->AddComponent<TestStep>();
    sequencer->steps.emplace_back(step);
  }
  StepOf(1)->useRotateOnDrag = false;
  seqObject->SetActive(true);

  sequencer->Play();
  EXPECT_TRUE(controller->enabled());
  EXPECT_FALSE(controller->dragValid);
  EXPECT_EQ(controller->step, StepOf(0));
  // Compares addresses: the controller must share the step's record, so that a change made through
  // one is seen by the other.
  EXPECT_EQ(controller->sharedSettings(), &StepOf(0)->rotateSettings);
  // The turntable's rotation of 30 degrees is handed over when the step begins, as the pose to
  // come back to.
  EXPECT_NEAR(engine::Quat::EulerAngles(controller->from).y, 30.0f, 0.01f);

  // Stands for the player turning the object to 90 degrees. The next step does not use the
  // controller, so the move switches it off and the object turns back to the 30 degrees within
  // half a second.
  controllerObject->transform()->set_localRotation(engine::Quat::Euler(0, 90, 0));
  sequencer->GoToNextStep();
  EXPECT_FALSE(controller->enabled());
  StepSeconds(0.5);
  const Vector3 euler = engine::Quat::EulerAngles(controllerObject->transform()->localRotation());
  EXPECT_NEAR(euler.y, 30.0f, 0.01f);
}

TEST_F(StepsTest, ReadableNamesAndJiggle) {
  struct Case {
    const char* objectName;
    const char* readable;
  };
  // Blanks and underscores go, letters become small and the two marker words are cut out, at the
  // end or at the start: "DONTAPPLYPolish_2" loses its marker, then its underscore, and leaves
  // "polish2".
  for (const Case& c : {Case{" Paint_Step ", "paintstep"}, Case{"Mold_KEEPMEDISABLED", "mold"},
                        Case{"DONTAPPLYPolish_2", "polish2"}}) {
    auto* step = engine::GameObject::Create(c.objectName)->AddComponent<TestStep>();
    EXPECT_EQ(step->GetReadableName(), c.readable);
  }

  auto* root = engine::GameObject::Create("item");
  auto* jiggle = root->AddComponent<JiggleAnimation>();
  auto* other = engine::GameObject::Create("hat");
  auto* step = engine::GameObject::Create("step")->AddComponent<TestStep>();
  // The step gets the item root here, and Jiggle drives the JiggleAnimation found on it, even when
  // another transform is the one to be moved.
  step->InitWith(nullptr, nullptr, root);
  step->Jiggle(other->transform());
  EXPECT_EQ(jiggle->animatedTransform(), other->transform());
  EXPECT_TRUE(jiggle->isJiggling());
  // Advanced by hand, without a world frame, so that the hat's scale is certain to be off its rest
  // value before the target changes.
  jiggle->Step(0.05f);
  EXPECT_NE(other->transform()->localScale(), engine::Vector3(1.0f));
  step->Jiggle();  // back to its own transform: the hat is left at rest
  EXPECT_EQ(jiggle->animatedTransform(), root->transform());
  EXPECT_EQ(other->transform()->localScale(), engine::Vector3(1.0f));
  EXPECT_TRUE(jiggle->isJiggling());
  // Ends the running jiggle. Without this the last check could not tell an old jiggle that goes on
  // from a new one that the switch let through.
  jiggle->Reinitialize();
  Game::Step::JiggleEnabled = false;
  step->Jiggle();
  EXPECT_FALSE(jiggle->isJiggling());
  // The switch is static, so it has to be turned on again for the tests that follow.
  Game::Step::JiggleEnabled = true;
}

// --- environment colliders ---

// Loads nothing: the environment is a scene the test made.
class NoLoading : public LevelBuildServices {
 public:
  void AddBusy(int) override {}
  // Reports the load as done at once, although no scene was made. The fixture creates the scene
  // called Env itself right after asking for it.
  bool LoadScene(const std::string&, bool, std::function<void()> done) override {
    if (done) done();
    return true;
  }
  bool UnloadScene(const std::string&) override { return true; }
  bool isUnloadingScene() const override { return false; }
};

class EnvCollidersTest : public StepsTest {
 protected:
  void SetUp() override {
    StepsTest::SetUp();
    LevelBuildServices::Set(&services);
    engine::GameObject::Create("GameManager")->AddComponent<GameManager>()->LoadEnvironmentSceneIfNeeded("Env");
    // Must have the same name as the one given to the manager just above; by that name the step's
    // colliders to switch off are told from the level's.
    engine::Scene* env = world().CreateScene("Env");
    on = engine::GameObject::CreateIn(env, "counter")->AddComponent<engine::BoxCollider>();
    authoredOff = engine::GameObject::CreateIn(env, "door")->AddComponent<engine::BoxCollider>();
    authoredOff->set_enabled(false);
    // The collider is enabled but its object is inactive. A search among active objects only would
    // miss it, and it would block again as soon as the object is shown.
    auto* hidden = engine::GameObject::CreateIn(env, "shelf");
    hiddenOn = hidden->AddComponent<engine::BoxCollider>();
    hidden->SetActive(false);
    levelScene = scene()->GetRootGameObjects().front();
    step = engine::GameObject::Create("step")->AddComponent<TestStep>();
    step->disableEnvColliders = true;
  }
  void TearDown() override {
    // services is a member of the fixture, so the global pointer to it is cleared before the
    // fixture goes away.
    LevelBuildServices::Set(nullptr);
    StepsTest::TearDown();
  }
  NoLoading services;
  engine::BoxCollider* on = nullptr;
  engine::BoxCollider* authoredOff = nullptr;
  engine::BoxCollider* hiddenOn = nullptr;
  engine::GameObject* levelScene = nullptr;
  TestStep* step = nullptr;
};

TEST_F(EnvCollidersTest, OffWhileTheStepRunsAndBackOnAtComplete) {
  auto* levelCollider = engine::GameObject::Create("level prop")->AddComponent<engine::BoxCollider>();
  step->InitWith(nullptr, nullptr, nullptr);
  EXPECT_FALSE(on->enabled());
  EXPECT_FALSE(hiddenOn->enabled());
  EXPECT_TRUE(levelCollider->enabled());  // only the environment's
  step->Complete();
  EXPECT_TRUE(on->enabled());
  EXPECT_TRUE(hiddenOn->enabled());
  EXPECT_FALSE(authoredOff->enabled());  // switched off by its author, stays off
}

TEST_F(EnvCollidersTest, BackOnWhenTheStepIsLeftWithoutCompleting) {
  step->InitWith(nullptr, nullptr, nullptr);
  // The second initialisation finds the colliders already off. It must not take them for ones
  // switched off by their author, or the step would never switch them on again.
  step->InitWith(nullptr, nullptr, nullptr);  // a forced replay initialises again
  EXPECT_FALSE(on->enabled());
  // No Complete is called: switching the step's object off has to give the colliders back too.
  step->gameObject()->SetActive(false);
  EXPECT_TRUE(on->enabled());
  EXPECT_TRUE(hiddenOn->enabled());
  EXPECT_FALSE(authoredOff->enabled());
}

}  // namespace
