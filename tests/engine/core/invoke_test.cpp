/*
 * Checks calls scheduled by method name on a behaviour: single, repeating, cancelled, misspelt and
 * orphaned. The names resolve through the invokables the component lists, and the calls fall due
 * as frames advance scaled time. The fixture creates a fresh Caller for each test and turns
 * physics steps off.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

class Caller : public Behaviour {
  ENGINE_COMPONENT(Caller)
  ENGINE_INVOKABLES(Caller, ENGINE_INVOKABLE(Caller, Ping), ENGINE_INVOKABLE(Caller, Pong))

 public:
  int pings = 0;
  int pongs = 0;
  void Ping() { ++pings; }
  void Pong() { ++pongs; }
};

class DelayedCalls : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Time::set_fixedDeltaTime(0.0f);
    caller = GameObject::Create("c")->AddComponent<Caller>();
  }
  Caller* caller = nullptr;
};

TEST_F(DelayedCalls, RunOnScaledTimeAndWaitWhilePaused) {
  caller->Invoke("Ping", 0.5f);
  EXPECT_TRUE(caller->IsInvoking("Ping"));
  StepSeconds(0.4);
  EXPECT_EQ(caller->pings, 0);
  Time::set_timeScale(0.0f);
  StepSeconds(1.0);
  EXPECT_EQ(caller->pings, 0);
  Time::set_timeScale(1.0f);
  // Scaled time reaches 0.4 + 0.2 = 0.6 s, past the 0.5 s delay; the paused second in between
  // added nothing.
  StepSeconds(0.2);
  EXPECT_EQ(caller->pings, 1);
  EXPECT_FALSE(caller->IsInvoking("Ping"));
}

TEST_F(DelayedCalls, RepeatingAndCancelling) {
  caller->InvokeRepeating("Ping", 0.0f, 0.25f);
  caller->InvokeRepeating("Pong", 0.0f, 0.25f);
  StepSeconds(0.9);
  EXPECT_EQ(caller->pings, 4);  // in the first frame, then at 0.25, 0.5 and 0.75
  caller->CancelInvoke("Ping");
  EXPECT_FALSE(caller->IsInvoking("Ping"));
  EXPECT_TRUE(caller->IsInvoking("Pong"));
  int pings = caller->pings;
  // Pong keeps repeating during this second, so cancelling one name must leave the others
  // scheduled.
  StepSeconds(1.0);
  EXPECT_EQ(caller->pings, pings);
  // Without a name, everything still pending on this behaviour is cancelled.
  caller->CancelInvoke();
  EXPECT_FALSE(caller->IsInvoking());
}

TEST_F(DelayedCalls, UnknownNameIsLogged) {
  caller->Invoke("Nope", 0.1f);
  EXPECT_TRUE(Logged(LogLevel::Error, "Caller.Nope couldn't be called"));
  EXPECT_FALSE(caller->IsInvoking());
}

TEST_F(DelayedCalls, DestroyedOwnerCancelsItsCalls) {
  caller->Invoke("Ping", 0.1f);
  Object::Destroy(caller->gameObject());
  StepSeconds(0.5);  // no crash, nothing called
  // The scheduler must hold no entry at all, so the pending call is removed with its owner and not
  // merely skipped when due.
  EXPECT_EQ(RoutineScheduler::ActiveCount(), 0);
}

}  // namespace
