/*
 * Runs single tweens on a simulated clock and checks their values, callback order and lifetime. A
 * tween is made with a getter, a setter, an end value and a duration, then configured by chained
 * calls on its handle. Stepping frames advances it: the getter supplies the start value when the
 * tween begins, and the setter receives the eased value on each update. At its end a tween
 * normally kills itself and leaves an inert handle, unless auto-kill is turned off. Tweens can
 * also be found and controlled by target or id, and they end with their target or their world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/tweens.h"
#include "engine/anim/tween_transform.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

// Frames of 1/8 s: exact in binary, so positions land exactly on loop ends.
constexpr double kFrame = 0.125;

class Tweening : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Time::set_fixedDeltaTime(0.0f);
  }
  // Eight frames make one second, so Frames(4) is the midpoint of a one-second tween.
  void Frames(int n) { StepFrames(n, kFrame); }

  // A linear float tween of `value` with every callback logged.
  Tween Traced(float to, float duration) {
    // Returns the handle, so a test can go on chaining. A later SetEase replaces the linear one
    // set here.
    return Tweens::To([this] { return value; }, [this](float v) { value = v; }, to, duration)
        .SetEase(Ease::Linear)
        .OnStart([this] { calls.push_back("start"); })
        .OnStepComplete([this] { calls.push_back("step"); })
        .OnComplete([this] { calls.push_back("complete"); })
        .OnKill([this] { calls.push_back("kill"); });
  }

  float value = 0.0f;
  std::vector<std::string> calls;
};

TEST_F(Tweening, FollowsItsEaseAndEndsWithCallbacksInOrder) {
  int updates = 0;
  Tween t = Traced(2.0f, 1.0f).SetEase(Ease::InQuad).OnUpdate([&] { ++updates; });
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_FLOAT_EQ(t.Duration(), 1.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(value, 2.0f * 0.25f);  // InQuad at t = 0.5
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
  Frames(4);
  EXPECT_FLOAT_EQ(value, 2.0f);
  // One update per frame, the final one included.
  EXPECT_EQ(updates, 8);
  // "step" marks the end of a loop, so even a tween with a single loop reports it, just before
  // "complete".
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "step", "complete", "kill"}));
  // Auto-killed: the handle is inert from now on.
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  Frames(4);
  EXPECT_EQ(updates, 8);
}

TEST_F(Tweening, DefaultEaseIsOutQuadAndCanBeChanged) {
  EXPECT_EQ(Tweens::defaultEase(), Ease::OutQuad);
  Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
  Frames(4);
  // OutQuad at t = 0.5 is 1 - 0.5 * 0.5 = 0.75.
  EXPECT_FLOAT_EQ(value, 0.75f);
  // The new default applies to the tween created after it: linear gives 0.25 after two frames.
  Tweens::set_defaultEase(Ease::Linear);
  float other = 0.0f;
  Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(other, 0.25f);
}

TEST_F(Tweening, StartValueIsReadWhenTheDelayEnds) {
  Tween t = Traced(10.0f, 1.0f).SetDelay(0.5f);
  Frames(2);
  // OnStart waits for the delay as well.
  EXPECT_TRUE(calls.empty());
  value = 6.0f;  // moved by someone else during the delay
  Frames(2);     // 0.5 s of delay, then no time yet in the tween
  EXPECT_FLOAT_EQ(value, 6.0f);
  Frames(4);
  // Halfway from 6, the value found when the delay ended, to 10. Had the start been read at
  // creation, this would be 5.
  EXPECT_FLOAT_EQ(value, 8.0f);
  // Elapsed leaves out the delay: one second has passed, half of it in the tween.
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
  EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
}

// A behaviour that starts a tween in Update and reads its value in LateUpdate.
class Reader : public Behaviour {
  ENGINE_COMPONENT(Reader)

 public:
  void Update() override {
    // The started flag keeps a second tween from being made once the first has ended and its
    // handle is inactive again.
    if (!tween.IsActive() && !started) {
      started = true;
      tween = Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetTarget(this);
    }
    // Recorded before this frame's tween update, so it still shows the previous frame's value.
    inUpdate.push_back(value);
  }
  void LateUpdate() override { inLateUpdate.push_back(value); }

  Tween tween;
  bool started = false;
  float value = 0.0f;
  std::vector<float> inUpdate, inLateUpdate;
};

TEST_F(Tweening, UpdatesAfterUpdateAndBeforeLateUpdate) {
  Reader* r = GameObject::Create("reader")->AddComponent<Reader>();
  Frames(2);
  // The tween made in the first Update already advances in that same frame: Update sees 0 and
  // LateUpdate 0.125. In the second frame they see 0.125 and 0.25.
  EXPECT_EQ(r->inUpdate, (std::vector<float>{0.0f, 0.125f}));
  EXPECT_EQ(r->inLateUpdate, (std::vector<float>{0.125f, 0.25f}));
}

struct LoopCase {
  LoopType type;
  float at1_25;  // value 1.25 s in (second loop, a quarter through)
  float atEnd;
};

TEST_F(Tweening, LoopTypes) {
  // For 0 -> 1 over two loops, Restart begins again at 0, Yoyo runs back (1 - 0.25 = 0.75) and
  // Incremental continues from the last end (1 + 0.25 = 1.25).
  const std::vector<LoopCase> cases = {
      {LoopType::Restart, 0.25f, 1.0f},
      {LoopType::Yoyo, 0.75f, 0.0f},
      {LoopType::Incremental, 1.25f, 2.0f},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(EnumName(c.type));
    // The tween reads its start from value, so what the previous case left there must be cleared.
    value = 0.0f;
    calls.clear();
    Tween t = Traced(1.0f, 1.0f).SetLoops(2, c.type);
    // Duration counts the loops unless false is passed, which gives the length of one loop.
    EXPECT_FLOAT_EQ(t.Duration(), 2.0f);
    EXPECT_FLOAT_EQ(t.Duration(false), 1.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(value, c.at1_25);
    EXPECT_EQ(t.CompletedLoops(), 1);
    // With false, Elapsed counts within the current loop: 1.25 - 1 = 0.25 s.
    EXPECT_FLOAT_EQ(t.Elapsed(false), 0.25f);
    Frames(6);
    EXPECT_FLOAT_EQ(value, c.atEnd);
    // "start" comes once for the whole tween, "step" once per loop.
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "step", "step", "complete", "kill"}));
  }
}

TEST_F(Tweening, EndlessLoopsCantCompleteButCanBeKilled) {
  Tween t = Traced(1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo);
  EXPECT_TRUE(std::isinf(t.Duration()));
  Frames(81);  // 10.125 s: 20 loops and a quarter
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_EQ(t.CompletedLoops(), 20);
  // 20 finished loops is an even number, so the yoyo is running forwards again, a quarter of the
  // way.
  EXPECT_FLOAT_EQ(value, 0.25f);
  // There is no end to jump to, so Complete leaves the tween running. Kill(true) likewise kills it
  // without an OnComplete.
  t.Complete();
  EXPECT_TRUE(t.IsActive());
  t.Kill(true);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(calls.back(), "kill");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "complete"), 0);
}

TEST_F(Tweening, KillCompleteAndIsTweeningByTargetAndId) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  float va = 0.0f, vb = 0.0f;
  std::vector<std::string> log;
  Tweens::To([&] { return va; }, [&](float v) { va = v; }, 1.0f, 1.0f)
      .SetTarget(a)
      .SetId("fill")
      .OnComplete([&] { log.push_back("a complete"); })
      .OnKill([&] { log.push_back("a kill"); });
  Tween tb = Tweens::To([&] { return vb; }, [&](float v) { vb = v; }, 1.0f, 1.0f)
                 .SetTarget(b)
                 .SetId(7)
                 .OnComplete([&] { log.push_back("b complete"); })
                 .OnKill([&] { log.push_back("b kill"); });
  Frames(1);
  EXPECT_TRUE(Tweens::IsTweening(a));
  EXPECT_TRUE(Tweens::IsTweening(b));
  EXPECT_TRUE(Tweens::IsTweeningById("fill"));
  EXPECT_FALSE(Tweens::IsTweeningById("7"));  // the number 7 is another id
  EXPECT_TRUE(Tweens::IsTweeningById(7));

  // The calls by target or id return how many tweens they affected. Completing also auto-kills,
  // which is why "a kill" follows in the log.
  EXPECT_EQ(Tweens::Complete(a), 1);
  EXPECT_FLOAT_EQ(va, 1.0f);
  EXPECT_FALSE(Tweens::IsTweening(a));
  EXPECT_EQ(log, (std::vector<std::string>{"a complete", "a kill"}));

  // Paused still counts as tweening, unless playing is asked for.
  tb.Pause();
  EXPECT_TRUE(Tweens::IsTweening(b));
  // The second argument asks for playing tweens, which leaves out the paused one.
  EXPECT_FALSE(Tweens::IsTweening(b, true));
  const float held = vb;
  Frames(2);
  EXPECT_FLOAT_EQ(vb, held);
  // Resumes by target, without needing the handle.
  Tweens::Play(b);
  Frames(1);
  EXPECT_GT(vb, held);

  EXPECT_EQ(Tweens::KillById(7), 1);
  EXPECT_LT(vb, 1.0f);  // killed where it was
  EXPECT_FALSE(Tweens::IsTweening(b));
  EXPECT_EQ(log.back(), "b kill");
  // The tween is already gone, so there is nothing left to count.
  EXPECT_EQ(Tweens::Kill(b), 0);
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST_F(Tweening, KillWithCompleteJumpsToTheEndFirst) {
  Tween t = Traced(3.0f, 1.0f);
  Frames(1);
  // After one frame of eight, passing true runs the remaining steps of a normal end, so the log
  // matches that of a tween that ran its full time.
  t.Kill(true);
  EXPECT_FLOAT_EQ(value, 3.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "step", "complete", "kill"}));
}

TEST_F(Tweening, UnscaledRunsAtTimeScaleZeroAndScaledWaits) {
  float scaled = 0.0f, unscaled = 0.0f;
  Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  // SetUpdate(true) puts this tween on unscaled time, so it ignores timeScale.
  Tweens::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetUpdate(true);
  Time::set_timeScale(0.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(scaled, 0.0f);
  EXPECT_FLOAT_EQ(unscaled, 0.5f);
  Time::set_timeScale(0.5f);
  Frames(4);
  // Four frames at half speed are 0.25 s of scaled time, while the unscaled tween gets its
  // remaining 0.5 s and finishes.
  EXPECT_FLOAT_EQ(scaled, 0.25f);
  EXPECT_FLOAT_EQ(unscaled, 1.0f);
}

TEST_F(Tweening, DestroyedTargetKillsItsTweenSilently) {
  GameObject* go = GameObject::Create("mover");
  Transform* tr = go->transform();
  // No SetTarget here: DOMove itself ties the tween to the transform, so it dies with the object
  // too.
  Tween move = Tweens::DOMove(tr, Vector3(5, 0, 0), 1.0f).OnComplete([&] { calls.push_back("complete"); })
                   .OnKill([&] { calls.push_back("kill"); });
  // A getter/setter tween whose setter would touch the dead object.
  int sets = 0;
  Tweens::To([&] { return value; }, [&](float v) { value = v; ++sets; }, 1.0f, 1.0f).SetTarget(go);
  Frames(2);
  EXPECT_TRUE(move.IsPlaying());
  EXPECT_EQ(sets, 2);
  // Destroying the object ends both tweens without another setter call and without OnComplete or
  // OnKill.
  Object::DestroyImmediate(go);
  Frames(2);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(sets, 2);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
  // Calls on the handle of a dead tween do nothing.
  move.Complete();
  move.Restart();
  // The setters still return a handle when the tween is dead, so a chain on it does not break.
  move.SetEase(Ease::InBack).SetLoops(3);
  EXPECT_FLOAT_EQ(move.Duration(), 0.0f);
}

TEST_F(Tweening, DurationZeroOrLessSnapsToTheEnd) {
  struct Case {
    const char* name;
    float duration;
    bool logsError;
  };
  // A negative duration counts as zero without a message. NaN is reported, yet the tween is still
  // made and snaps like the others.
  for (const Case& c : {Case{"zero", 0.0f, false}, Case{"negative", -2.0f, false},
                        Case{"nan", std::nanf(""), true}}) {
    SCOPED_TRACE(c.name);
    value = 0.0f;
    calls.clear();
    Tween t = Traced(4.0f, c.duration);
    EXPECT_EQ(Logged(engine::LogLevel::Error, "Tweens.To: the duration is not a finite number"), c.logsError);
    // The snap happens at the first update, not at creation, and brings the full set of callbacks.
    Frames(1);
    EXPECT_FLOAT_EQ(value, 4.0f);
    EXPECT_FALSE(std::isnan(value));
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "step", "complete", "kill"}));
  }
  // With a delay it snaps when the delay is over; at time scale 0 it still
  // snaps at the first update (no time needs to pass).
  float scale = 1.0f;
  Tweens::To([&] { return scale; }, [&](float v) { scale = v; }, 2.0f, 0.0f).SetDelay(0.25f);
  Frames(1);
  EXPECT_FLOAT_EQ(scale, 1.0f);
  // The second frame reaches 0.25 s, so the delay ends and the value snaps in the same update.
  Frames(1);
  EXPECT_FLOAT_EQ(scale, 2.0f);
  Time::set_timeScale(0.0f);
  Tweens::To([&] { return scale; }, [&](float v) { scale = v; }, 3.0f, 0.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(scale, 3.0f);
}

TEST_F(Tweening, PauseGotoRestartAndKeptTweens) {
  // Without this the tween would be killed on completing, and the later Restart and Goto would act
  // on a dead handle.
  Tween t = Traced(1.0f, 1.0f).SetAutoKill(false);
  Frames(2);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  Frames(2);
  EXPECT_FLOAT_EQ(value, 0.25f);
  // Goto jumps without callbacks and keeps the tween paused.
  int updates = 0;
  t.OnUpdate([&] { ++updates; });
  t.Goto(0.75f);
  EXPECT_FLOAT_EQ(value, 0.75f);
  EXPECT_EQ(updates, 0);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  // From 0.75 s, two frames reach the end at 1 s.
  Frames(2);
  // Complete but kept: still active, no longer tweening.
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "step", "complete"}));
  // Restart goes back to the start value and plays again.
  t.Restart();
  // The value is put back by Restart itself, before a frame runs.
  EXPECT_FLOAT_EQ(value, 0.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(value, 0.5f);
  // Restart makes OnStart fire again with the first update.
  EXPECT_EQ(calls.back(), "start");
  // Goto the end completes it (OnComplete fires).
  t.Goto(5.0f);
  // The position is limited to the duration, so 5 s lands on the end at 1 s.
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_EQ(calls.back(), "complete");
  t.Kill();
  EXPECT_EQ(calls.back(), "kill");
}

TEST_F(Tweening, RelativeAndFrom) {
  value = 3.0f;
  Traced(2.0f, 1.0f).SetRelative();
  Frames(8);
  // Relative adds the end value to the start: 3 + 2 = 5.
  EXPECT_FLOAT_EQ(value, 5.0f);

  // From: shows the from value at once and plays back to the current value.
  value = 1.0f;
  Tween from = Traced(9.0f, 1.0f).From();
  EXPECT_FLOAT_EQ(value, 9.0f);
  // Halfway from 9 back to 1 is 5.
  Frames(4);
  EXPECT_FLOAT_EQ(value, 5.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(value, 1.0f);

  value = 1.0f;
  // With true the from value is relative: it starts at 1 + 2 = 3 and returns to 1.
  Traced(2.0f, 1.0f).From(true);
  EXPECT_FLOAT_EQ(value, 3.0f);
  Frames(8);
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(Tweening, EveryValueType) {
  int count = 0;
  std::vector<int> seen;
  // The linear values are 0.5, 1, 1.5 and so on up to 4 in eight frames; the setter receives them
  // already rounded.
  Tweens::To([&] { return count; }, [&](int v) { count = v; seen.push_back(v); }, 4, 1.0f).SetEase(Ease::Linear);
  Color color = Color::black();
  Tweens::To([&] { return color; }, [&](Color c) { color = c; }, Color::white(), 1.0f).SetEase(Ease::Linear);
  Vector2 v2(0.0f);
  Tweens::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(2, -2), 1.0f).SetEase(Ease::Linear);
  Vector4 v4(0.0f);
  Tweens::To([&] { return v4; }, [&](Vector4 v) { v4 = v; }, Vector4(4, 3, 2, 1), 1.0f).SetEase(Ease::Linear);
  Quaternion q = Quat::Identity();
  Tweens::To([&] { return q; }, [&](Quaternion v) { q = v; }, Quat::Euler(0, 270, 0), 1.0f).SetEase(Ease::Linear);
  Frames(4);
  EXPECT_EQ(color, Color(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_FLOAT_EQ(v2.x, 1.0f);
  EXPECT_FLOAT_EQ(v4.y, 1.5f);
  // The shortest way to 270 degrees is -90: halfway is -45 (315).
  EXPECT_NEAR(Quat::Angle(q, Quat::Euler(0, 315, 0)), 0.0f, 1e-2f);
  Frames(4);
  // Ints round to nearest, halves to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2, 2, 3, 4, 4}));
  EXPECT_EQ(count, 4);
}

TEST_F(Tweening, FloatHandsItsValueToTheCallback) {
  std::vector<float> got;
  // No getter here: the start is given, and the callback first gets the value after one frame, not
  // the start itself.
  Tweens::Float(0.0f, 1.0f, 0.5f, [&](float v) { got.push_back(v); }).SetEase(Ease::Linear);
  Frames(4);
  EXPECT_EQ(got, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(Tweening, CallbacksMayKillCompleteAndStartTweens) {
  // A tween that kills itself from OnUpdate stops at once.
  Tween self;
  int selfUpdates = 0;
  // The lambda holds self by reference, and the assignment finishes before the first update, so
  // Kill acts on this very tween.
  self = Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f).OnUpdate([&] {
    ++selfUpdates;
    self.Kill();
  });
  // One that chains the next from OnComplete; the next waits for the next update.
  float chained = 0.0f;
  Tween next;
  // Zero length, so it completes in the first update and creates next while the tweens are being
  // updated.
  Tweens::To([&] { return chained; }, [&](float v) { chained = v; }, 1.0f, 0.0f).OnComplete([&] {
    next = Tweens::To([&] { return chained; }, [&](float v) { chained = v; }, 3.0f, 0.25f).SetEase(Ease::Linear);
  });
  // One that kills every tween from its OnStart, itself included.
  float third = 0.0f;
  int thirdUpdates = 0;
  Tweens::To([&] { return third; }, [&](float v) { third = v; }, 1.0f, 1.0f)
      .SetDelay(0.5f)
      .OnStart([] { Tweens::KillAll(); })
      .OnUpdate([&] { ++thirdUpdates; });
  Frames(1);
  EXPECT_EQ(selfUpdates, 1);
  EXPECT_FALSE(self.IsActive());
  EXPECT_FLOAT_EQ(chained, 1.0f);
  EXPECT_TRUE(next.IsPlaying());
  Frames(1);
  // next goes from 1 to 3 in two frames; had it also advanced in the update that created it, it
  // would be at 3 by now.
  EXPECT_FLOAT_EQ(chained, 2.0f);
  // Runs past the 0.5 s delay. KillAll inside OnStart ends that tween before its own first
  // OnUpdate; next has finished by then anyway.
  Frames(3);
  EXPECT_EQ(thirdUpdates, 0);
  EXPECT_FALSE(next.IsActive());
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

class Waiter : public Behaviour {
  // Has no behaviour of its own; the test needs a component to run the coroutine on.
  ENGINE_COMPONENT(Waiter)
};

TEST_F(Tweening, RoutinesCanWaitForATween) {
  Waiter* w = GameObject::Create("w")->AddComponent<Waiter>();
  Tween t = Traced(1.0f, 0.5f);
  bool done = false;
  // The captures live in the lambda object, not in the coroutine, so body must stay in scope while
  // the routine runs.
  auto body = [&]() -> Routine {
    co_await t.WaitForCompletion();
    done = true;
  };
  w->StartCoroutine(body());
  // 0.375 s, short of the tween's 0.5 s.
  Frames(3);
  EXPECT_FALSE(done);
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(value, 1.0f);
  // Waiting on a finished or empty handle does not wait.
  EXPECT_TRUE(t.WaitForCompletion()->isDone());
  // A default handle refers to no tween and counts as done, so a routine waiting on it can't hang.
  EXPECT_TRUE(Tween().WaitForCompletion()->isDone());
}

TEST_F(Tweening, AWorldResetDropsTheOldWorldsTweens) {
  float v = 0.0f;
  Tween old = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
  World::Reset();
  // The reset replaced the world the fixture prepared, so the clock and a scene are set up again
  // before frames can run.
  Time::UseSimulatedClock(kFrame);
  world().CreateScene("Again");
  float w = 0.0f;
  Tween fresh = Tweens::To([&] { return w; }, [&](float x) { w = x; }, 1.0f, 1.0f);
  // Inactive straight after the reset, before a frame has run.
  EXPECT_FALSE(old.IsActive());
  Frames(1);
  // The old setter must not be called by the new world's updates.
  EXPECT_FLOAT_EQ(v, 0.0f);
  EXPECT_GT(w, 0.0f);
}

}  // namespace
