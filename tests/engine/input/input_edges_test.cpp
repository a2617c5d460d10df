// Press and release edges per frame and latched per physics step, for
// frames with 0, 1 and 2 steps; the frame-level rule that gives each key or
// button at most one edge per frame; keys, text and scroll.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "input_probe.h"
#include "testing/test_world.h"

using engine::Input;
using engine::KeyCode;
using engine::Time;
using engine::Vector2;
using input_tests::Journal;
using input_tests::Probe;

namespace {

class InputEdges : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::Input::Reset();  // settings outlive worlds
    Journal().clear();
    probe = engine::GameObject::Create("probe")->AddComponent<Probe>();
  }
  Probe* probe = nullptr;
};

struct EdgeCase {
  const char* name;
  float fixedStep;
  double frameSeconds;
  int frames;
  std::vector<std::pair<int, bool>> edges;  // before frame n: press (true) or release
  std::vector<std::string> expected;         // "S<frame>" in FixedUpdate, "F<frame>" in Update
};

const EdgeCase kEdgeCases[] = {
    {"one step per frame", 1.0f / 64, 1.0 / 64, 4, {{2, true}, {3, false}},
     {"S2 down", "F2 down", "S3 up", "F3 up"}},
    // Steps in frames 2 and 4 only: frame 1's press and frame 3's release
    // wait for the next step.
    {"an edge in a frame without a step", 1.0f / 32, 1.0 / 64, 4, {{1, true}, {3, false}},
     {"F1 down", "S2 down", "F3 up", "S4 up"}},
    // Two steps a frame: only the first sees the edge.
    {"two steps per frame", 1.0f / 128, 1.0 / 64, 3, {{1, true}, {2, false}},
     {"S1 down", "F1 down", "S2 up", "F2 up"}},
    // A press and its release both before one step: the step sees both.
    {"press and release before one step", 1.0f / 32, 1.0 / 64, 2, {{1, true}, {2, false}},
     {"F1 down", "S2 down up", "F2 up"}},
    // Steps in frames 4 and 8: the second press waits for the second step.
    {"two presses before one step", 1.0f / 16, 1.0 / 64, 8, {{1, true}, {2, false}, {3, true}, {5, false}},
     {"F1 down", "F2 up", "F3 down", "S4 down up", "F5 up", "S8 down up"}},
};

TEST_F(InputEdges, MouseEdgesPerFrameAndPerStep) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh world, clock and journal for each case
    Time::set_fixedDeltaTime(c.fixedStep);
    for (int frame = 1; frame <= c.frames; ++frame) {
      for (const auto& [at, press] : c.edges)
        if (at == frame) (press ? Input::InjectMouseDown : Input::InjectMouseUp)(0, Vector2(10, 10));
      StepFrames(1, c.frameSeconds);
    }
    EXPECT_EQ(Journal(), c.expected);
  }
}

TEST_F(InputEdges, KeysLatchPerStepLikeButtons) {
  probe->reading = [] {
    std::string s;
    if (Input::GetKeyDown(KeyCode::Space)) s += " down";
    if (Input::GetKeyUp(KeyCode::Space)) s += " up";
    if (Input::anyKeyDown()) s += " any";
    return s;
  };
  Time::set_fixedDeltaTime(1.0f / 32);
  Input::InjectKeyDown(KeyCode::Space);
  StepFrames(1, 1.0 / 64);  // no step
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::anyKey());
  Input::InjectKeyUp(KeyCode::Space);
  StepFrames(2, 1.0 / 64);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"F1 down any", "S2 down up any", "F2 up"}));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputEdges, EdgesOfAPauseAreNotKeptForTheSteps) {
  Time::set_fixedDeltaTime(1.0f / 64);
  Time::set_timeScale(0.0f);
  Input::InjectMouseDown(0, Vector2(1, 1));
  StepFrames(1, 1.0 / 64);
  Input::InjectMouseUp(0, Vector2(1, 1));
  StepFrames(1, 1.0 / 64);
  Time::set_timeScale(1.0f);
  StepFrames(3, 1.0 / 64);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"F1 down", "F2 up"}));
}

TEST_F(InputEdges, ASecondEdgeInOneFrameWaitsForTheNextFrame) {
  probe->reading = [] {
    std::string s = input_tests::MouseEdges();
    if (Input::GetMouseButton(0)) s += " held";
    if (Input::GetKeyDown(KeyCode::A)) s += " A";
    if (Input::GetKeyUp(KeyCode::A)) s += " A-up";
    if (!Input::inputString().empty()) s += " text:" + Input::inputString();
    return s;
  };
  Time::set_fixedDeltaTime(0.0f);
  // Press and release in one frame, then a key and text queued behind them.
  Input::InjectMouseDown(0, Vector2(5, 5));
  Input::InjectMouseUp(0, Vector2(5, 5));
  Input::InjectKeyDown(KeyCode::A);
  Input::InjectText("a");
  Input::InjectKeyDown(KeyCode::A);  // a repeat of a held key is no edge
  Input::InjectKeyUp(KeyCode::A);
  Step(4);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"F1 down held", "F2 up A text:a", "F3 A-up"}));
}

TEST_F(InputEdges, ScrollAndTextLastOneFrame) {
  Input::InjectMouseScroll(Vector2(0, 1));
  Input::InjectMouseScroll(Vector2(0, 2));
  Input::InjectText("he");
  Input::InjectText("llo");
  Step();
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
  EXPECT_EQ(Input::inputString(), "hello");
  EXPECT_TRUE(Input::mousePresent());
  Step();
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputEdges, MouseButtonsAreKeysAndOtherButtonsStandApart) {
  Input::InjectMouseDown(1, Vector2(3, 4));
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), engine::Vector3(3, 4, 0));
  EXPECT_TRUE(Input::touches().empty());  // only button 0 reads as a touch
}

TEST_F(InputEdges, ABadMouseButtonIsAnError) {
  EXPECT_FALSE(Input::GetMouseButton(7));
  EXPECT_FALSE(Input::GetMouseButtonDown(-1));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Input.GetMouseButton: there is no mouse button 7"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Input.GetMouseButtonDown: there is no mouse button -1"));
}

TEST_F(InputEdges, FocusLossReleasesEverything) {
  Input::InjectKeyDown(KeyCode::W);
  Input::InjectMouseDown(0, Vector2(1, 1));
  Input::InjectPointerDown(4, Vector2(9, 9));
  Step();
  world().SendApplicationFocus(false);
  Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::anyKey());
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Canceled);
}

TEST_F(InputEdges, ANewWorldStartsWithFreshInput) {
  Input::set_dpi(300.0f);
  Input::InjectKeyDown(KeyCode::Escape);
  Input::InjectPointerDown(0, Vector2(1, 1));
  Step();
  ASSERT_TRUE(Input::GetKey(KeyCode::Escape));
  engine::World::Reset();
  world().SetActiveScene(world().CreateScene("Again"));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::dpi(), 300.0f);  // settings stay
  // The hooks follow the new world.
  Input::InjectKeyDown(KeyCode::Return);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
}

}  // namespace
