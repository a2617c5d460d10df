// The Animator playing a controller: cross-fades blend poses over time,
// transitions follow their conditions and exit times, triggers are used up
// once, events fire, and a broken controller is logged and plays the rest.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/anim_test_support.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/data/type_registry.h"
#include "testing/test_world.h"

namespace {

using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorControllerParameterType;
using engine::AnimatorStateTransition;

// An event receiver that gives its animator a controller again (which
// rebuilds its states) or destroys it.
class Rebuilder : public engine::Behaviour {
  // The invokable list makes both methods reachable by the function name that a clip event
  // carries.
  ENGINE_COMPONENT(Rebuilder)
  ENGINE_INVOKABLES(Rebuilder, ENGINE_INVOKABLE(Rebuilder, Hit), ENGINE_INVOKABLE(Rebuilder, Other))

 public:
  // Runs from inside the animator's Update. Giving back the same controller starts the states
  // afresh, and the count shows whether further events of that update still arrived.
  void Hit() {
    ++calls;
    auto* a = GetComponent<Animator>();
    a->set_runtimeAnimatorController(a->runtimeAnimatorController());
  }
  // The animator is gone before its own Update returns, so that call may not touch its members
  // after the event.
  void Other() { engine::Object::DestroyImmediate(GetComponent<Animator>()); }
  int calls = 0;
};

// The shared scene is a body with a child Arm and a controller with one layer: Walking (state 0),
// Idle (1) and Wave (2). Tests shape the controller first, through AddTransition or direct edits,
// and then call Make, which hands it to an animator on the body. The arm's local x tells which
// pose was written.
class AnimatorControllerTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    body = engine::GameObject::Create("body");
    arm = engine::GameObject::Create("Arm");
    // The clips' path "Arm" is resolved from the body, so the arm has to be its child under that
    // name.
    arm->transform()->SetParent(body->transform(), false);
    walk = anim_tests::MoveClip("walk", "Arm", 1.0f);  // x 0 -> 1 in 1 s, looping
    idle = anim_tests::MoveClip("idle", "Arm", 0.0f);
    // Both keys hold x 10, far from walk's 0 to 1, so that the share of each clip in a blend can
    // be read from x alone.
    idle->curves[0].values = {10, 0, 0, 10, 0, 0};     // x stays 10
    // The world takes ownership of the controller; the fixture keeps a bare pointer to it.
    controller = static_cast<AnimatorController*>(world().AdoptAsset(std::make_unique<AnimatorController>()));
    controller->set_name("test_controller");
    // The order matters: tests reach happy as parameters[1] and level as parameters[3].
    for (auto [name, type] : {std::pair{"go", AnimatorControllerParameterType::Trigger},
                              std::pair{"happy", AnimatorControllerParameterType::Bool},
                              std::pair{"count", AnimatorControllerParameterType::Int},
                              std::pair{"level", AnimatorControllerParameterType::Float}}) {
      engine::AnimatorControllerParameter p;
      p.name = name;
      p.type = type;
      controller->parameters.push_back(p);
    }
    // Name and default state stay as constructed. Tests count on the name "Base Layer" and on the
    // first state, Walking, being the one that starts.
    engine::AnimatorControllerLayer layer;
    layer.states.resize(3);
    layer.states[0].name = "Walking";
    layer.states[0].clip = walk;
    layer.states[1].name = "Idle";
    layer.states[1].clip = idle;
    layer.states[2].name = "Wave";
    // Wave shares its clip with Walking, so events or curves put on walk concern both states.
    layer.states[2].clip = walk;
    controller->layers.push_back(layer);
  }
  // Adds a transition to a state of layer 0, without conditions if no parameter is named. The
  // duration is 0, so a transition is complete within the update that fires it and tests can read
  // the new state at once. The returned reference points into the state's vector: finish with it
  // before adding another transition to the same state.
  AnimatorStateTransition& AddTransition(int from, const std::string& to, const std::string& param = {},
                                         AnimatorConditionMode mode = AnimatorConditionMode::If, float threshold = 0) {
    auto& list = controller->layers[0].states[static_cast<std::size_t>(from)].transitions;
    AnimatorStateTransition t;
    t.destinationState = to;
    t.duration = 0.0f;
    if (!param.empty()) t.conditions.push_back({param, mode, threshold});
    list.push_back(t);
    return list.back();
  }
  // Assigning the controller is also the moment when its faults are logged, so tests look for
  // those messages right after this call.
  Animator* Make() {
    Animator* a = body->AddComponent<Animator>();
    a->set_runtimeAnimatorController(controller);
    return a;
  }
  float x() const { return arm->transform()->localPosition().x; }
  std::string Current(Animator* a) const { return a->GetCurrentAnimatorStateInfo(0).name; }

  engine::GameObject* body = nullptr;
  engine::GameObject* arm = nullptr;
  engine::AnimationClip* walk = nullptr;
  engine::AnimationClip* idle = nullptr;
  AnimatorController* controller = nullptr;
};

TEST_F(AnimatorControllerTest, PlaysTheDefaultStateAndMovesTheBoundObjectEachFrame) {
  Animator* a = Make();
  EXPECT_EQ(Current(a), "Walking");
  StepFrames(30, 0.01);
  EXPECT_NEAR(x(), 0.3f, 1e-4f);
  StepFrames(80, 0.01);  // it loops: 1.1 s shows 0.1
  EXPECT_NEAR(x(), 0.1f, 1e-3f);
  // The normalized time keeps the whole loops: 1.1 means one full round and a tenth, while the
  // pose uses just the tenth.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.1f, 1e-3f);
  a->speed = 0.0f;  // frozen, as for a picture
  StepFrames(10, 0.01);
  EXPECT_NEAR(x(), 0.1f, 1e-3f);
}

// Idle's constant 10 against Walking's moving x makes the weight of the fade visible in each step.
TEST_F(AnimatorControllerTest, CrossFadeBlendsThePosesOverItsDuration) {
  Animator* a = Make();
  a->Update(0.5f);
  a->CrossFadeInFixedTime("Idle", 0.2f);
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "Idle");
  // Walking goes on under the fade: x = walk + (10 - walk) * weight.
  struct Step {
    float weight;
  };
  float walkX = 0.5f;
  // Each step of 0.05 s is a quarter of the 0.2 s fade. After the first, walk stands at 0.55 and x
  // at 0.55 + 9.45 * 0.25 = 2.9125.
  for (float weight : {0.25f, 0.5f, 0.75f}) {
    a->Update(0.05f);
    walkX += 0.05f;
    EXPECT_NEAR(x(), walkX + (10.0f - walkX) * weight, 1e-3f) << weight;
    EXPECT_TRUE(a->IsInTransition(0));
  }
  // The fourth step completes the 0.2 s: Idle becomes the current state and the next state's info
  // is empty again.
  a->Update(0.05f);
  EXPECT_NEAR(x(), 10.0f, 1e-4f);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_EQ(Current(a), "Idle");
  EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "");

  // A normalized fade lasts a share of the state's length; 0 plays at once.
  a->CrossFade("Walking", 0.5f, 0, 0.25f);  // Idle lasts 1 s: 0.5 s
  // Half of the 0.5 s fade gives weight 0.5. Walking began at 0.25 and has moved on to 0.5, so x
  // is 10 - 9.5 * 0.5 = 5.25.
  a->Update(0.25f);
  EXPECT_NEAR(x(), 10.0f + (0.5f - 10.0f) * 0.5f, 1e-3f);
  // Breaks into the fade that is still running. With duration 0 the state and the pose change
  // within the call, without an Update.
  a->CrossFadeInFixedTime("Idle", 0.0f);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_NEAR(x(), 10.0f, 1e-4f);
}

TEST_F(AnimatorControllerTest, TransitionConditions) {
  struct Case {
    const char* param;
    AnimatorConditionMode mode;
    float threshold;
    // Applied after Make, because parameter values belong to the animator and not to the
    // controller.
    void (*set)(Animator*);
    bool fires;
  };
  // Values equal to the threshold are included: Greater than 2 does not fire for 2. The trigger
  // rows cover set, set and then reset, and never set.
  const Case cases[] = {
      {"go", AnimatorConditionMode::If, 0, [](Animator* a) { a->SetTrigger("go"); }, true},
      {"go", AnimatorConditionMode::If, 0, [](Animator* a) { a->SetTrigger("go"); a->ResetTrigger("go"); }, false},
      {"go", AnimatorConditionMode::If, 0, [](Animator*) {}, false},
      {"happy", AnimatorConditionMode::If, 0, [](Animator* a) { a->SetBool("happy", true); }, true},
      {"happy", AnimatorConditionMode::IfNot, 0, [](Animator*) {}, true},
      {"happy", AnimatorConditionMode::IfNot, 0, [](Animator* a) { a->SetBool("happy", true); }, false},
      {"count", AnimatorConditionMode::Greater, 2, [](Animator* a) { a->SetInteger("count", 3); }, true},
      {"count", AnimatorConditionMode::Greater, 2, [](Animator* a) { a->SetInteger("count", 2); }, false},
      {"count", AnimatorConditionMode::Less, 2, [](Animator* a) { a->SetInteger("count", 1); }, true},
      {"count", AnimatorConditionMode::Equals, 2, [](Animator* a) { a->SetInteger("count", 2); }, true},
      {"count", AnimatorConditionMode::Equals, 2, [](Animator* a) { a->SetInteger("count", 3); }, false},
      {"count", AnimatorConditionMode::NotEqual, 2, [](Animator* a) { a->SetInteger("count", 3); }, true},
      {"level", AnimatorConditionMode::Greater, 0.5f, [](Animator* a) { a->SetFloat("level", 0.6f); }, true},
      {"level", AnimatorConditionMode::Less, 0.5f, [](Animator* a) { a->SetFloat("level", 0.6f); }, false},
  };
  for (const Case& c : cases) {
    // The controller is shared by all cases, so the previous case's transition has to go before
    // the new one is added.
    controller->layers[0].states[0].transitions.clear();
    AddTransition(0, "Wave", c.param, c.mode, c.threshold);
    // Parameter values and the current state would carry over with the old animator. It is
    // destroyed at once, so that just the new one sits on the body; in the first case there is
    // none yet.
    if (Animator* old = body->GetComponent<Animator>()) engine::Object::DestroyImmediate(old);
    Animator* a = Make();
    c.set(a);
    // A small step, enough to have the conditions tested.
    a->Update(0.01f);
    EXPECT_EQ(Current(a), c.fires ? "Wave" : "Walking") << c.param << " " << static_cast<int>(c.mode) << " " << c.threshold;
  }
}

// Walking and Wave lead to each other on the same trigger. If firing did not clear it, the second
// update would switch straight back to Walking.
TEST_F(AnimatorControllerTest, ATriggerIsUsedUpByOneTransition) {
  AddTransition(0, "Wave", "go");
  AddTransition(2, "Walking", "go");
  Animator* a = Make();
  a->SetTrigger("go");
  a->Update(0.01f);
  EXPECT_EQ(Current(a), "Wave");
  a->Update(0.01f);
  EXPECT_EQ(Current(a), "Wave");  // not back: the trigger is gone
  a->SetTrigger("go");
  a->Update(0.01f);
  EXPECT_EQ(Current(a), "Walking");
}

TEST_F(AnimatorControllerTest, ExitTimeHoldsTheTransitionBackUntilItComesRound) {
  AnimatorStateTransition& t = AddTransition(0, "Idle", "go");
  // Condition and exit time must both be met. The clip lasts 1 s, so normalized times equal
  // seconds here.
  t.hasExitTime = true;
  t.exitTime = 0.75f;
  Animator* a = Make();
  a->SetTrigger("go");
  a->Update(0.5f);
  EXPECT_EQ(Current(a), "Walking");  // the trigger waits for the exit time
  // The time goes from 0.5 to 0.8 and crosses 0.75 while the trigger is still set.
  a->Update(0.3f);
  EXPECT_EQ(Current(a), "Idle");

  // Set after the exit time has passed: it waits for the next loop's.
  a->Play("Walking", 0, 0.0f);
  // Crosses 0.75 without the trigger, so this loop's chance is lost; the next one comes at 1.75.
  a->Update(0.8f);
  a->SetTrigger("go");
  a->Update(0.1f);
  EXPECT_EQ(Current(a), "Walking");
  a->Update(0.8f);  // 1.7: not yet
  EXPECT_EQ(Current(a), "Walking");
  a->Update(0.1f);  // 1.8: past 1.75
  EXPECT_EQ(Current(a), "Idle");

  // An exit time alone (no condition) moves on by itself, with its fade.
  AnimatorStateTransition& alone = AddTransition(1, "Wave");
  // An exit time of 1 is the end of Idle's first round.
  alone.hasExitTime = true;
  alone.exitTime = 1.0f;
  alone.duration = 0.2f;
  // A second animator is given the controller now that the new transition is in it, and goes to
  // Idle through Play.
  Animator* b = body->AddComponent<Animator>();
  b->set_runtimeAnimatorController(controller);
  b->Play("Idle");
  b->Update(0.9f);
  EXPECT_FALSE(b->IsInTransition(0));
  // The time reaches 1.1, which is 0.1 s past the exit time and less than the 0.2 s fade, so the
  // transition is still under way.
  b->Update(0.2f);
  EXPECT_TRUE(b->IsInTransition(0));
  EXPECT_EQ(b->GetNextAnimatorStateInfo(0).name, "Wave");
}

// The bool stays true, so the condition holds in every update. With canTransitionToSelf off, Wave
// must not be entered again from Wave.
TEST_F(AnimatorControllerTest, AnyStateTransitions) {
  AnimatorStateTransition t;
  t.destinationState = "Wave";
  t.duration = 0.0f;
  t.canTransitionToSelf = false;
  t.conditions.push_back({"happy", AnimatorConditionMode::If, 0});
  controller->layers[0].anyStateTransitions.push_back(t);
  Animator* a = Make();
  a->SetBool("happy", true);
  a->Update(0.1f);
  EXPECT_EQ(Current(a), "Wave");
  a->Update(0.1f);
  // Wave was entered at 0 by the first update and the second adds 0.1 s; a restart would have lost
  // that time.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-5f);  // not restarted
}

TEST_F(AnimatorControllerTest, StateInfoHashesParametersAndRebind) {
  // Defaults are set before Make, since the animator takes its starting values from them.
  controller->parameters[1].defaultBool = true;
  controller->layers[0].states[0].speed = 2.0f;
  controller->layers[0].states[0].speedParameter = "level";
  controller->parameters[3].defaultFloat = 0.5f;
  Animator* a = Make();
  a->Update(0.25f);
  const engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  // The state's speed is multiplied by its speed parameter: 0.25 s * 2 * 0.5 = 0.25 of the 1 s
  // clip.
  EXPECT_NEAR(info.normalizedTime, 0.25f, 1e-5f);  // speed 2 x 0.5
  EXPECT_TRUE(info.IsName("Walking"));
  // A state answers to its short name and to the one with the layer's name in front.
  EXPECT_TRUE(info.IsName("Base Layer.Walking"));
  EXPECT_FALSE(info.IsName("Idle"));
  EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Walking"));
  EXPECT_TRUE(info.loop);
  EXPECT_TRUE(a->HasState(0, Animator::StringToHash("Wave")));
  EXPECT_FALSE(a->HasState(0, Animator::StringToHash("Run")));
  a->Play(Animator::StringToHash("Idle"));
  EXPECT_EQ(Current(a), "Idle");
  ASSERT_EQ(a->parameters().size(), 4u);
  EXPECT_EQ(a->parameters()[1].name, "happy");
  EXPECT_TRUE(a->GetBool("happy"));
  a->SetBool("mirror", true);  // a controller without it
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "parameter 'mirror' does not exist."));
  a->SetInteger("happy", 1);
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, "SetInteger on parameter 'happy', which is of another type"));
  // Moves the value away from its default, so that Rebind has something to bring back.
  a->SetBool("happy", false);
  arm->transform()->set_localPosition({7, 7, 7});
  a->Rebind();  // rest pose back, defaults back, the default state again
  EXPECT_TRUE(a->GetBool("happy"));
  EXPECT_EQ(Current(a), "Walking");
  EXPECT_NEAR(x(), 0.0f, 1e-5f);
}

TEST_F(AnimatorControllerTest, EventsOfThePlayingStateReachTheObjectsBehaviours) {
  engine::TypeRegistry::RegisterComponent<anim_tests::EventCounter>();
  walk->events = {{0.5f, "Hit"}};
  auto* counter = body->AddComponent<anim_tests::EventCounter>();
  Animator* a = Make();
  // The events lie at 0.5, 1.5 and 2.5 s.
  StepFrames(26, 0.1);  // 2.6 s: loops 0, 1 and 2 pass 0.5
  EXPECT_EQ(counter->hits, 3);
  // From 2.6 to 5.6 s the step crosses 3.5, 4.5 and 5.5: an event fires once for each loop passed,
  // however long the update.
  a->Update(3.0f);  // one big step over three more
  EXPECT_EQ(counter->hits, 6);
}

TEST_F(AnimatorControllerTest, AnEventMayRebuildOrDestroyItsAnimator) {
  engine::TypeRegistry::RegisterComponent<Rebuilder>();
  walk->events = {{0.5f, "Hit"}};
  auto* rebuilder = body->AddComponent<Rebuilder>();
  Animator* a = Make();
  // Both states use walk, and 0.6 s carries each of them past 0.5. Two calls would mean that the
  // update went on with the old states after the rebuild.
  a->CrossFadeInFixedTime("Wave", 1.0f);  // both playing states carry the event
  a->Update(0.6f);
  EXPECT_EQ(rebuilder->calls, 1);  // the rebuild ended that update
  EXPECT_EQ(Current(a), "Walking");
  // The rebuild also drops the fade and leaves Walking at its start.
  EXPECT_FALSE(a->IsInTransition(0));
  // Changes the clip under a running animator. Walking counts from 0 again after the rebuild, so
  // another 0.6 s crosses the event.
  walk->events = {{0.5f, "Other"}};
  a->Update(0.6f);
  // The pointer a is dangling by now, so the test asks the body instead.
  EXPECT_EQ(body->GetComponent<Animator>(), nullptr);
}

TEST_F(AnimatorControllerTest, AMirrorParameterPlaysTheClipLeftToRight) {
  // L and R change sides when they stand alone between separators, and so do the words Left and
  // Right. A mere first letter does not count: Lid and Rest stay as they are.
  for (auto [path, mirrored] : {std::pair{"Hips/TP R Hand", "Hips/TP L Hand"}, std::pair{"Arm_Left", "Arm_Right"},
                                std::pair{"Hips/Lid", "Hips/Lid"}, std::pair{"R.Leg/Rest", "L.Leg/Rest"}})
    EXPECT_EQ(engine::AnimationBindings::MirroredPath(path), mirrored);
  auto* left = engine::GameObject::Create("TP L Arm");
  auto* right = engine::GameObject::Create("TP R Arm");
  left->transform()->SetParent(body->transform(), false);
  right->transform()->SetParent(body->transform(), false);
  const engine::Quaternion raise = engine::Quat::Euler(0, 0, 40);
  // Single Step keys hold a constant pose, so the results do not depend on the time played. The
  // clip names the right arm alone.
  walk->curves = {{"TP R Arm", "localRotation", engine::ClipInterpolation::Step, {0}, {raise.x, raise.y, raise.z, raise.w}},
                  {"TP R Arm", "localPosition", engine::ClipInterpolation::Step, {0}, {0.3f, 0.1f, 0}}};
  controller->layers[0].states[0].mirrorParameter = "happy";
  // The count parameter is an Int, so Make logs an error for Idle; Walking's mirroring is
  // unaffected.
  controller->layers[0].states[1].mirrorParameter = "count";  // not a bool
  Animator* a = Make();
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "state 'Idle' names the mirror parameter 'count', which is not a bool parameter"));
  a->Update(0.1f);
  EXPECT_LT(engine::Quat::Angle(right->transform()->localRotation(), raise), 0.01f);
  EXPECT_EQ(left->transform()->localRotation(), engine::Quat::Identity());
  a->SetBool("happy", true);
  a->Update(0.1f);
  // Mirroring moves the pose to the left arm and flips it across x: the 40 degree turn about z
  // becomes -40, and position x 0.3 becomes -0.3 while y stays.
  EXPECT_LT(engine::Quat::Angle(left->transform()->localRotation(), engine::Quat::Euler(0, 0, -40)), 0.01f);
  EXPECT_NEAR(left->transform()->localPosition().x, -0.3f, 1e-5f);
  EXPECT_NEAR(left->transform()->localPosition().y, 0.1f, 1e-5f);
  // With mirroring on, no curve drives the right arm, and it goes back to its rest pose instead of
  // keeping the last one.
  EXPECT_LT(engine::Quat::Angle(right->transform()->localRotation(), engine::Quat::Identity()), 0.01f);
  EXPECT_NEAR(right->transform()->localPosition().x, 0.0f, 1e-5f);
}

// Five separate faults are planted, and each is to be logged once while the sound parts go on
// working.
TEST_F(AnimatorControllerTest, ABrokenControllerIsLoggedAndTheRestPlays) {
  AddTransition(0, "Nowhere", "go");
  AddTransition(0, "Wave", "missing");
  // This transition is valid, so it adds no message to the count.
  AddTransition(1, "Walking", "go");
  controller->layers[0].defaultState = "Sleeping";
  controller->layers[0].states[1].speedParameter = "pace";
  // Becomes curve 1, after the Arm curve at index 0. Walking and Wave both use the clip, yet the
  // bad path is reported once.
  walk->curves.push_back({"Leg", "localPosition", engine::ClipInterpolation::Linear, {0}, {1, 1, 1}});
  Animator* a = Make();
  const std::string who = "Animator on body (controller 'test_controller')";
  EXPECT_TRUE(Logged(engine::LogLevel::Error, who + ": the transition from 'Walking' leads to the missing state 'Nowhere'; it is left out"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, who + ": the transition from 'Walking' to 'Wave' tests the missing parameter 'missing'; it is left out"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, who + ": layer 'Base Layer' starts in the missing state 'Sleeping'"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, who + ": state 'Idle' names the missing speed parameter 'pace'"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, who + ", clip 'walk', curve 1: the path 'Leg' names no child of body"));
  EXPECT_EQ(Count(engine::LogLevel::Error), 5);
  // With the named default state missing, the layer starts in its first state.
  EXPECT_EQ(Current(a), "Walking");
  a->Update(0.5f);
  // The Arm curve of the same clip still plays.
  EXPECT_NEAR(x(), 0.5f, 1e-4f);
  // An unknown state asked for at run time is a warning, unlike the errors found when the
  // controller is assigned.
  a->CrossFadeInFixedTime("Gone", 0.2f);
  EXPECT_TRUE(Logged(engine::LogLevel::Warning, who + ": state Gone could not be found"));
}

TEST_F(AnimatorControllerTest, ControllerAndClipFilesLoad) {
  // The types are registered before the loads, because the JSON refers to them by name.
  engine::TypeRegistry::RegisterDataAsset<AnimatorController>();
  engine::TypeRegistry::RegisterDataAsset<engine::AnimationClip>();
  const std::string clipJson = R"({"type": "AnimationClip", "name": "Nod", "fields": {
    "wrapMode": "Loop", "events": [{"time": 0.5, "functionName": "Hit"}],
    "curves": [{"path": "Arm", "property": "localEulerAngles", "interpolation": "Linear",
                "times": [0, 1], "values": [0, 0, 0, 30, 0, 0]}]}})";
  auto clip = engine::DataAsset::LoadAs<engine::AnimationClip>(
      std::span(reinterpret_cast<const std::uint8_t*>(clipJson.data()), clipJson.size()), "clips/Nod.json");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->wrapMode, engine::WrapMode::Loop);
  EXPECT_EQ(clip->events.at(0).functionName, "Hit");
  const std::string controllerJson = R"({"type": "AnimatorController", "fields": {
    "parameters": [{"name": "mirror", "type": "Bool"}, {"name": "Bye", "type": "Trigger"}],
    "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
      {"name": "Idle", "length": 2, "transitions": [
        {"destinationState": "Bye", "duration": 0.2, "conditions": [{"parameter": "Bye", "mode": "If"}]}]},
      {"name": "Bye", "speed": 1.5}, {"name": "Lost", "clip": {"bundle": "gone", "name": "nope"}}]}]}})";
  auto loaded = engine::DataAsset::LoadAs<AnimatorController>(
      std::span(reinterpret_cast<const std::uint8_t*>(controllerJson.data()), controllerJson.size()),
      "controllers/customer.json");
  ASSERT_TRUE(loaded);
  Animator* a = body->AddComponent<Animator>();
  // The animator gets a bare pointer, so loaded has to stay alive while the animator is updated.
  a->set_runtimeAnimatorController(loaded.get());
  EXPECT_EQ(Current(a), "Idle");
  // Idle has no clip; its length comes from the state's own field.
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 2.0f);
  a->SetTrigger("Bye");
  // Half of the 0.2 s fade has passed, so Bye is still the next state.
  a->Update(0.1f);
  EXPECT_EQ(a->GetNextAnimatorStateInfo(0).name, "Bye");
  // The state whose clip is missing was logged by the loader, naming the file, and plays still.
  EXPECT_EQ(Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "controllers/customer.json"));
  a->Play("Lost");
  a->Update(0.5f);
  // Without a clip or a given length the state still counts time, 1 s to a round.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
}

}  // namespace
