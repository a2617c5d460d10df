/*
 * Checks when hosted coroutines run and when they end. SetUp makes a fresh host object, a test
 * starts a routine on it, and Step advances the simulated clock so that the routine can resume
 * between assertions. Routines report through the log or through locals captured by reference. The
 * closures stay in named locals until the last Step, because a coroutine lambda reads its captures
 * from the closure and not from its own frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

// Runs whatever routine the test hands it.
class Host : public Behaviour {
  ENGINE_COMPONENT(Host)
};

// Locals of a suspended coroutine are destroyed only with its frame, so a raised flag proves that
// a stopped routine was torn down and not merely left unresumed. The flag must outlive that frame.
struct Guard {
  bool* flag;
  ~Guard() { *flag = true; }
};

class Routines : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Time::set_fixedDeltaTime(0.0f);
    host = GameObject::Create("host")->AddComponent<Host>();
  }
  Host* host = nullptr;
  std::vector<std::string> log;
};

TEST_F(Routines, FirstSegmentRunsInsideStartCoroutine) {
  auto body = [this]() -> Routine {
    log.push_back("first");
    co_await NextFrame{};
    log.push_back("second");
  };
  Coroutine c = host->StartCoroutine(body());
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(c.running());
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(c.running());
}

// How many frames of 1/60 s each wait takes to pass, at time scale 1 and 0.
struct WaitCase {
  const char* name;
  // Takes the result flag as a parameter, so the lambdas need no captures and the routine's frame
  // holds the reference itself.
  std::function<Routine(bool&)> make;
  int framesAtScale1;  // frames until done, at scale 1
  bool doneAtScale0;   // finishes within 120 frames at scale 0
};

TEST_F(Routines, EveryWaitKindAtTimeScaleOneAndZero) {
  static bool flag = false;
  std::vector<WaitCase> cases = {
      {"next frame", [](bool& d) -> Routine { co_await NextFrame{}; d = true; }, 1, true},
      {"scaled seconds", [](bool& d) -> Routine { co_await WaitForSeconds(0.5f); d = true; }, 30, false},
      {"real seconds", [](bool& d) -> Routine { co_await WaitForSecondsRealtime(0.5f); d = true; }, 30, true},
      {"until", [](bool& d) -> Routine { co_await WaitUntil([] { return flag; }); d = true; }, 1, true},
      {"while", [](bool& d) -> Routine { co_await WaitWhile([] { return !flag; }); d = true; }, 1, true},
      {"end of frame", [](bool& d) -> Routine { co_await WaitForEndOfFrame{}; d = true; }, 1, true},
  };
  for (float scale : {1.0f, 0.0f}) {
    for (const WaitCase& c : cases) {
      World::Reset();
      Time::UseSimulatedClock(1.0 / 60.0);
      Time::set_fixedDeltaTime(0.0f);
      Time::set_timeScale(scale);
      // Set before the start, so the until and while conditions already hold; these waits must
      // still suspend once, which the check right after the start relies on.
      flag = true;
      Host* h = GameObject::Create("h")->AddComponent<Host>();
      bool done = false;
      h->StartCoroutine(c.make(done));
      EXPECT_FALSE(done) << c.name;
      int frames = 0;
      // The half-second waits need 0.5 / (1/60) = 30 frames. The limit of 120 is two seconds of
      // simulated time, so a wait still pending there counts as stalled.
      while (!done && frames < 120) {
        Step();
        ++frames;
      }
      if (scale == 1.0f) {
        EXPECT_TRUE(done) << c.name;
        // Scaled and real waits may take one frame more for rounding.
        EXPECT_NEAR(frames, c.framesAtScale1, 1) << c.name;
      } else {
        EXPECT_EQ(done, c.doneAtScale0) << c.name << " at time scale 0";
      }
    }
  }
}

TEST_F(Routines, WaitForFixedUpdateResumesAfterThePhysicsStep) {
  Time::set_fixedDeltaTime(1.0f / 60.0f);
  // Stays -1 if the routine is not resumed at all, which keeps that failure apart from 0, a resume
  // outside the fixed step.
  int resumedInStep = -1;
  auto body = [&]() -> Routine {
    co_await WaitForFixedUpdate{};
    resumedInStep = Time::inFixedTimeStep() ? 1 : 0;
  };
  host->StartCoroutine(body());
  Step();
  EXPECT_EQ(resumedInStep, 1);
}

TEST_F(Routines, AwaitingAnotherRoutineAndAnOperation) {
  auto op = std::make_shared<AsyncOperation>();
  auto child = [&]() -> Routine {
    log.push_back("child start");
    co_await NextFrame{};
    log.push_back("child end");
  };
  auto parent = [&]() -> Routine {
    co_await child();
    log.push_back("after child");
    co_await op;
    log.push_back("after op");
  };
  host->StartCoroutine(parent());
  // One frame is enough for the child to finish and the parent to go on to the operation: handing
  // control back costs no extra frame.
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"child start", "child end", "after child"}));
  op->Complete();
  Step();
  EXPECT_EQ(log.back(), "after op");
}

TEST_F(Routines, StopRunsGuardsAndStopsChildren) {
  bool guardRan = false, childGuardRan = false;
  auto child = [&]() -> Routine {
    Guard g{&childGuardRan};
    // This condition is never true, so only the stop can end the child and run its guard.
    co_await WaitUntil([] { return false; });
  };
  auto parent = [&]() -> Routine {
    Guard g{&guardRan};
    co_await child();
  };
  Coroutine c = host->StartCoroutine(parent());
  Step();
  host->StopCoroutine(c);
  EXPECT_TRUE(guardRan);
  EXPECT_TRUE(childGuardRan);
  EXPECT_FALSE(c.running());
}

TEST_F(Routines, ARoutineMayStopItselfOrSwitchItsOwnerOff) {
  bool guard1 = false, guard2 = false;
  int after = 0;
  Coroutine self;
  auto stopsItself = [&]() -> Routine {
    Guard g{&guard1};
    // The first segment runs inside StartCoroutine, before its result is assigned to self. Waiting
    // a frame makes self valid for the stop below.
    co_await NextFrame{};
    // A coroutine can't be destroyed while it is executing, so the body goes on to the next
    // co_await and is released after that; the increment must not be reached.
    host->StopCoroutine(self);
    co_await NextFrame{};
    ++after;
  };
  self = host->StartCoroutine(stopsItself());
  auto disablesOwner = [&]() -> Routine {
    Guard g{&guard2};
    co_await NextFrame{};
    host->gameObject()->SetActive(false);
    co_await NextFrame{};
    ++after;
  };
  host->StartCoroutine(disablesOwner());
  Step(3);
  EXPECT_TRUE(guard1);
  EXPECT_TRUE(guard2);
  EXPECT_EQ(after, 0);
}

TEST_F(Routines, DeactivationAndDestructionStopThemButDisablingDoesNot) {
  int ticks = 0;
  auto ticker = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  };
  host->StartCoroutine(ticker());
  host->set_enabled(false);
  Step(2);
  EXPECT_EQ(ticks, 3);  // disabling a behaviour keeps its routines
  host->gameObject()->SetActive(false);
  Step(2);
  EXPECT_EQ(ticks, 3);
  host->gameObject()->SetActive(true);
  host->StartCoroutine(ticker());
  Object::Destroy(host->gameObject());
  Step(3);
  // Three ticks from the first run (one at the start, two from Step(2)) plus the first segment of
  // the second run; the pending destroy must prevent a fifth.
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(RoutineScheduler::ActiveCount(), 0);
}

TEST_F(Routines, StartingOnAnInactiveObjectLogsAndReturnsEmpty) {
  host->gameObject()->SetActive(false);
  auto body = []() -> Routine { co_return; };
  Coroutine c = host->StartCoroutine(body());
  EXPECT_FALSE(c.running());
  EXPECT_TRUE(Logged(LogLevel::Error, "inactive"));
}

TEST_F(Routines, DestroyingTheOwnerFromInsideItsRoutine) {
  bool guard = false;
  auto body = [&]() -> Routine {
    Guard g{&guard};
    co_await NextFrame{};
    // The host is gone once this returns, while its routine is still executing. The frame has to
    // last until the next co_await before the guard can run.
    Object::DestroyImmediate(host->gameObject());
    co_await NextFrame{};
  };
  host->StartCoroutine(body());
  Step(2);
  EXPECT_TRUE(guard);
}

}  // namespace
