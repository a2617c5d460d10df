// Touches: phases, deltas, tap counts and pressure; the mouse read as touch 0
// and the first touch read as the mouse; touches seen per physics step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "input_probe.h"
#include "testing/test_world.h"

using engine::Input;
using engine::Time;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using input_tests::Journal;
using input_tests::Probe;

namespace {

// Injected input reaches the frame state with the next Step(), so each test injects, steps once,
// and then reads Input. A frame lasts 1/60 s here, which the time and step counts below rely on.
class InputTouch : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::Input::Reset();  // settings outlive worlds
    // The physics-step tests compare the whole journal, so entries from an earlier test would
    // break them.
    Journal().clear();
  }
  // The phases of the frame's touches, e.g. " 0:Began 3:Moved".
  static std::string Phases() { return input_tests::TouchPhases(); }
};

TEST_F(InputTouch, AFingerGoesThroughItsPhases) {
  Input::InjectPointerDown(2, Vector2(100, 200), 0.5f);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.fingerId, 2);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, Vector2(100, 200));
  EXPECT_EQ(t.deltaPosition, Vector2(0, 0));
  EXPECT_FLOAT_EQ(t.pressure, 0.5f);
  EXPECT_EQ(t.tapCount, 1);

  // Two moves in one frame merge into one Moved touch. Its delta runs from last frame's position:
  // (130, 180) - (100, 200) = (30, -20), not the (20, -10) between the two moves.
  Input::InjectPointerMove(2, Vector2(110, 190));
  Input::InjectPointerMove(2, Vector2(130, 180));
  Step();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.deltaPosition, Vector2(30, -20));
  EXPECT_NEAR(t.deltaTime, 1.0 / 60, 1e-6);

  Step(2);
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Stationary);
  EXPECT_EQ(t.deltaPosition, Vector2(0, 0));
  EXPECT_NEAR(t.deltaTime, 2.0 / 60, 1e-6);  // since it last moved

  // The release carries its own position. The last bit of travel, 131 - 130 = 1, is reported with
  // Ended instead of a separate Moved frame.
  Input::InjectPointerUp(2, Vector2(131, 180));
  Step();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  EXPECT_EQ(t.deltaPosition, Vector2(1, 0));
  // An ended touch stays readable for one frame and is then dropped.
  Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTouch, QuickTapsAtOneSpotCountUp) {
  // The count is read in the Began frame. The two steps after the release pass the Ended frame and
  // the one that drops the touch, so index 0 is the new finger on the next call. One tap takes
  // three frames, 0.05 s, which is quick enough to keep the count going.
  auto tap = [&](Vector2 at) {
    Input::InjectPointerDown(0, at);
    Step();
    const int count = Input::GetTouch(0).tapCount;
    Input::InjectPointerUp(0, at);
    Step(2);
    return count;
  };
  EXPECT_EQ(tap(Vector2(50, 50)), 1);
  // About 2.2 units from the first tap still counts as the same spot.
  EXPECT_EQ(tap(Vector2(52, 51)), 2);
  EXPECT_EQ(tap(Vector2(50, 50)), 3);
  EXPECT_EQ(tap(Vector2(400, 50)), 1);  // elsewhere
  // The next tap lands exactly where the last one did, so the pause alone sends the count back to
  // 1.
  StepSeconds(1.0);
  EXPECT_EQ(tap(Vector2(400, 50)), 1);  // too late
}

// Touches are listed in the order the fingers went down, not by id: 5 stays ahead of 1. When 5
// goes away the others move up, so an index doesn't identify a finger across frames, but fingerId
// does.
TEST_F(InputTouch, FingersKeepTheirOrderAndIds) {
  Input::InjectPointerDown(5, Vector2(1, 1));
  Input::InjectPointerDown(1, Vector2(2, 2));
  Step();
  Input::InjectPointerUp(5, Vector2(1, 1));
  Input::InjectPointerDown(7, Vector2(3, 3));
  Step();
  EXPECT_EQ(Phases(), " 5:Ended 1:Stationary 7:Began");
  Step();
  EXPECT_EQ(Phases(), " 1:Stationary 7:Stationary");
  // The same id down and up in one frame: the release waits a frame.
  Input::InjectPointerDown(9, Vector2(4, 4));
  Input::InjectPointerUp(9, Vector2(4, 4));
  Step();
  EXPECT_EQ(Phases(), " 1:Stationary 7:Stationary 9:Began");
  // Nothing new is injected: this step delivers the release held back from the frame before, so a
  // tap that fits in one frame still shows both Began and Ended.
  Step();
  EXPECT_EQ(Phases(), " 1:Stationary 7:Stationary 9:Ended");
}

TEST_F(InputTouch, TheMouseReadsAsTouchZero) {
  Input::InjectMouseMove(Vector2(10, 10));
  Step();
  EXPECT_EQ(Input::touchCount(), 0);  // not while the button is up
  Input::InjectMouseDown(0, Vector2(20, 30));
  Step();
  EXPECT_EQ(Phases(), " 0:Began");
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(20, 30));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));  // and it is still the mouse
  Input::InjectMouseMove(Vector2(25, 30));
  Step();
  EXPECT_EQ(Phases(), " 0:Moved");
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 0));
  Step();
  EXPECT_EQ(Phases(), " 0:Stationary");
  // As with a finger, the position given with the release is the one the Ended touch reports.
  Input::InjectMouseUp(0, Vector2(26, 31));
  Step();
  EXPECT_EQ(Phases(), " 0:Ended");
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(26, 31));
  Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTouch, ARealTouchCancelsTheMouseTouch) {
  Input::InjectMouseDown(0, Vector2(20, 30));
  Step();
  // A real finger ends the mouse's touch with Canceled instead of Ended, in the same frame as its
  // own Began. The cancelled touch is still listed first, and it doesn't come back although the
  // button stays down.
  Input::InjectPointerDown(3, Vector2(500, 500));
  Step();
  EXPECT_EQ(Phases(), " 0:Canceled 3:Began");
  Step();
  EXPECT_EQ(Phases(), " 3:Stationary");
  EXPECT_TRUE(Input::GetMouseButton(0));  // the real button is still held
}

TEST_F(InputTouch, TheMouseTouchCanBeSwitchedOff) {
  Input::set_simulateTouchWithMouse(false);
  Input::InjectMouseDown(0, Vector2(20, 30));
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTouch, TheFirstFingerReadsAsTheMouse) {
  Input::InjectPointerDown(3, Vector2(40, 60));
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), engine::Vector3(40, 60, 0));
  EXPECT_EQ(Phases(), " 3:Began");  // and the mouse doesn't come back as a touch
  Input::InjectPointerDown(4, Vector2(300, 300));  // a second finger doesn't take over
  Input::InjectPointerMove(3, Vector2(45, 65));
  Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), engine::Vector3(45, 65, 0));
  Input::InjectPointerUp(3, Vector2(46, 66));
  Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), engine::Vector3(46, 66, 0));
  // Finger 4 is still down after the primary finger has lifted, but it isn't promoted: the mouse
  // stays where finger 3 let go.
  Input::InjectPointerMove(4, Vector2(310, 310));
  Step();
  EXPECT_FALSE(Input::GetMouseButton(0));  // finger 4 is not the primary one
  EXPECT_EQ(Input::mousePosition(), engine::Vector3(46, 66, 0));
  // Fingers read as the mouse don't make a mouse count as present.
  EXPECT_FALSE(Input::mousePresent());

  Input::set_simulateMouseWithTouches(false);
  Input::InjectPointerDown(5, Vector2(1, 1));
  Step();
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTouch, StepsSeeEachBeganAndEndedOnce) {
  auto* probe = engine::GameObject::Create("probe")->AddComponent<Probe>();
  probe->reading = input_tests::TouchPhases;
  // Two steps a frame: the second step sees the finger stationary.
  Time::set_fixedDeltaTime(1.0f / 120);
  Input::InjectPointerDown(1, Vector2(10, 10));
  Step();
  Input::InjectPointerUp(1, Vector2(12, 10));
  Step();
  Step();
  // S entries come from physics steps and F entries from frame updates, with the frame number
  // after the letter. Steps run before the update of their frame. Began goes to the first step of
  // frame 1 alone, while the update still reads Began. A reading without touches leaves no entry,
  // so frame 3 adds nothing.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"S1 1:Began", "S1 1:Stationary", "F1 1:Began", "S2 1:Ended",
                                                 "F2 1:Ended"}));
}

TEST_F(InputTouch, ATouchBetweenTwoStepsIsSeenByBoth) {
  auto* probe = engine::GameObject::Create("probe")->AddComponent<Probe>();
  probe->reading = [] {
    std::string s = input_tests::TouchPhases();
    // GetTouch(0) logs an error when there are no touches, so the empty case must be ruled out
    // first. The delta is added in physics steps alone, to show what they see of the travel.
    if (!s.empty() && Time::inFixedTimeStep())
      s += " d" + std::to_string(static_cast<int>(Input::GetTouch(0).deltaPosition.x));
    return s;
  };
  // A step every fourth frame; the whole touch falls between two steps.
  Time::set_fixedDeltaTime(1.0f / 15);
  Input::InjectPointerDown(0, Vector2(10, 10));
  Step();
  Input::InjectPointerUp(0, Vector2(30, 10));
  // This runs up to frame 8. With four frames to a step, the steps fall in frames 4 and 8, both
  // after the finger has lifted in frame 2. The first still sees Began with no travel, the second
  // Ended with the full 30 - 10 = 20.
  Step(7);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"F1 0:Began", "F2 0:Ended", "S4 0:Began d0", "S8 0:Ended d20"}));
}

TEST_F(InputTouch, GetTouchOutOfRangeIsAnError) {
  // A bad index gives back a Touch with finger id 0 besides the logged error, so the id alone
  // doesn't tell it from a real touch of finger 0.
  const Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "Input.GetTouch: index 0 is out of range (0 touches)"));
}

}  // namespace
