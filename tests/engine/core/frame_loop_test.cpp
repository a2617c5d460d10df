#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

class StepCounter : public Behaviour {
  ENGINE_COMPONENT(StepCounter)

 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

using FrameLoop = testing_support::TestWorld;

TEST_F(FrameLoop, StepCountForFrameAndStepTimesThatDoNotDivide) {
  struct Case {
    double frame;
    float step;
    int frames;
    int expectedSteps;
  };
  const Case cases[] = {
      {1.0 / 60.0, 0.02f, 60, 50},   // one second of frames, fifty steps
      {1.0 / 30.0, 0.02f, 30, 50},   // frames longer than steps: catch-up
      {0.013, 0.02f, 100, 65},       // 1.3 s
      {0.02, 0.02f, 10, 10},
  };
  for (const Case& c : cases) {
    World::Reset();
    Time::set_fixedDeltaTime(c.step);
    auto* counter = GameObject::Create("c")->AddComponent<StepCounter>();
    StepFrames(c.frames, c.frame);
    EXPECT_EQ(counter->steps, c.expectedSteps) << "frame " << c.frame << " step " << c.step;
  }
}

TEST_F(FrameLoop, NoStepsWhilePausedOrWithAZeroStep) {
  auto* counter = GameObject::Create("c")->AddComponent<StepCounter>();
  Time::set_timeScale(0.0f);
  Step(30);
  EXPECT_EQ(counter->steps, 0);
  Time::set_timeScale(1.0f);
  Time::set_fixedDeltaTime(0.0f);
  Step(30);
  EXPECT_EQ(counter->steps, 0);
  // Nothing piled up meanwhile.
  Time::set_fixedDeltaTime(0.02f);
  StepFrames(1, 0.02);
  EXPECT_EQ(counter->steps, 1);
}

TEST_F(FrameLoop, CatchUpIsCapped) {
  auto* counter = GameObject::Create("c")->AddComponent<StepCounter>();
  Time::set_fixedDeltaTime(0.01f);
  Time::set_maximumDeltaTime(10.0f);
  world().maxPhysicsStepsPerFrame = 5;
  StepFrames(1, 1.0);  // a one-second hitch
  EXPECT_EQ(counter->steps, 5);
  EXPECT_EQ(world().physicsStepsLastFrame(), 5);
  StepFrames(1, 0.01);  // the backlog was dropped
  EXPECT_EQ(counter->steps, 6);
}

TEST_F(FrameLoop, TimeAdvancesScaledAndUnscaled) {
  Time::set_timeScale(0.5f);
  StepFrames(10, 0.1);
  EXPECT_NEAR(Time::time(), 0.5f, 1e-5);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-5);
  EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6);
  EXPECT_EQ(Time::frameCount(), 10);
  Time::set_timeScale(-1.0f);
  EXPECT_TRUE(Logged(LogLevel::Error, "timeScale"));
  EXPECT_EQ(Time::timeScale(), 0.5f);
}

}  // namespace

namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Takes part in Update only; runs a scripted change the first time.
class Updater : public Behaviour {
  ENGINE_COMPONENT(Updater)

 public:
  std::string label;
  std::function<void()> once;
  void Update() override {
    Calls().push_back(label);
    if (once) std::exchange(once, nullptr)();
  }
};

// Takes part in LateUpdate only.
class LateOnly : public Behaviour {
  ENGINE_COMPONENT(LateOnly)

 public:
  void LateUpdate() override { Calls().push_back("late"); }
};

std::vector<std::string> Labels(const std::vector<Behaviour*>& members) {
  std::vector<std::string> out;
  for (Behaviour* b : members)
    if (auto* u = dynamic_cast<Updater*>(b)) out.push_back(u->label);
  return out;
}

TEST_F(FrameLoop, PhaseListsHoldOnlyTakersInCreationOrderThroughChanges) {
  auto make = [](const std::string& label) {
    auto* u = GameObject::Create(label)->AddComponent<Updater>();
    u->label = label;
    return u;
  };
  Updater* a = make("a");
  Updater* b = make("b");
  Updater* c = make("c");
  Updater* d = make("d");
  GameObject::Create("late")->AddComponent<LateOnly>();
  Step(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "b", "c", "d", "late"}));
  // Once each phase has run (the first physics step comes in the second
  // frame), each holds only the classes that take part in it.
  Step(1);
  EXPECT_EQ(Labels(world().PhaseMembers(World::Phase::Update)), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(world().PhaseMembers(World::Phase::LateUpdate).size(), 1u);
  EXPECT_TRUE(world().PhaseMembers(World::Phase::FixedUpdate).empty());

  // During Update: b adds e, disables c and destroys d at once; a disables
  // itself. The rest of the phase still runs in order, without c and d.
  Updater* e = nullptr;
  a->once = [&] { a->set_enabled(false); };
  b->once = [&] {
    e = make("e");
    c->set_enabled(false);
    Object::DestroyImmediate(d->gameObject());
  };
  Calls().clear();
  Step(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "b", "late"}));  // e starts next frame
  Calls().clear();
  Step(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"b", "e", "late"}));

  // Enabled again in the middle of a phase, a and c take their creation places.
  b->once = [&] {
    c->set_enabled(true);
    a->set_enabled(true);
  };
  Calls().clear();
  Step(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"b", "c", "e", "late"}));  // a's turn has passed
  Calls().clear();
  Step(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "b", "c", "e", "late"}));
  EXPECT_EQ(Labels(world().PhaseMembers(World::Phase::Update)), (std::vector<std::string>{"a", "b", "c", "e"}));
}

}  // namespace
