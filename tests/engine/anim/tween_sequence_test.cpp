/*
 * Builds sequences of tweens, gaps and callbacks and steps them on a simulated clock, checking
 * values and a log of timestamped notes. Append adds at the end, Join starts together with the
 * last tween, Insert uses a given time, and Prepend pushes the existing contents later. Once
 * added, a tween belongs to its sequence, which drives it and takes it along when killed. A
 * sequence must be put together before its first update, and it can loop, ease, rewind and be
 * looked up by target like a single tween.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/time.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

constexpr double kFrame = 0.125;

class Sequences : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Time::set_fixedDeltaTime(0.0f);
  }
  void Frames(int n) { StepFrames(n, kFrame); }
  // A linear tween of x.
  Tween X(float to, float duration) {
    // Runs by itself unless it is added to a sequence before its first update.
    return Tweens::To([this] { return x; }, [this](float v) { x = v; }, to, duration).SetEase(Ease::Linear);
  }
  std::function<void()> Note(std::string what) {
    // The text is copied into the callback, which outlives this call. The time is read when the
    // callback runs, and to_string prints six decimals.
    return [this, what] { log.push_back(what + "@" + std::to_string(Time::time())); };
  }

  float x = 0.0f;
  float y = 0.0f;
  std::vector<std::string> log;
};

TEST_F(Sequences, TimingWithIntervalsAndCallbacks) {
  // 0.5 s gap, x to 1 over 1 s, a callback, a 0.5 s gap, a last callback;
  // one more callback inserted at 0.25 s.
  Sequence s = Tweens::Sequence()
                   .AppendInterval(0.5f)
                   .Append(X(1.0f, 1.0f))
                   .AppendCallback(Note("moved"))
                   .AppendInterval(0.5f)
                   .AppendCallback(Note("end"))
                   .InsertCallback(0.25f, Note("early"))
                   .OnComplete(Note("complete"));
  // 0.5 + 1 + 0.5 = 2 s; callbacks take no time.
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(x, 0.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(x, 0.5f);
  Frames(8);
  EXPECT_FLOAT_EQ(x, 1.0f);
  // Ordered by position on the timeline, not by when they were added: "early" was added last.
  EXPECT_EQ(log, (std::vector<std::string>{"early@0.250000", "moved@1.500000", "end@2.000000",
                                           "complete@2.000000"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, JoinInsertAndPrepend) {
  auto yTween = [this](float to, float d) {
    return Tweens::To([this] { return y; }, [this](float v) { y = v; }, to, d).SetEase(Ease::Linear);
  };
  // x over [0.5, 1.5] (after the prepended 0.5 s tween of y), y joined to
  // x's start over [0.5, 1], a callback inserted at 1.25.
  Sequence s = Tweens::Sequence();
  s.Append(X(1.0f, 1.0f)).Join(yTween(2.0f, 0.5f)).Insert(0.75f, Tweens::Float(0, 0, 0.0f, nullptr));
  // The insert at 0.75 s comes before the prepend, which then shifts it by 0.5 s along with the
  // rest, to 1.25 s.
  s.InsertCallback(0.75f, Note("at0.75")).Prepend(yTween(-1.0f, 0.5f));
  // x's 1 s plus the prepended 0.5 s; the joined tween and the inserts lie inside that.
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  Frames(2);
  EXPECT_FLOAT_EQ(y, -0.5f);
  EXPECT_FLOAT_EQ(x, 0.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(y, -1.0f);
  // 0.75 s in, both x and the joined y have run for 0.25 s.
  Frames(2);
  EXPECT_FLOAT_EQ(x, 0.25f);
  EXPECT_FLOAT_EQ(y, 0.5f);  // from -1 to 2, halfway
  EXPECT_TRUE(log.empty());
  Frames(2);
  EXPECT_FLOAT_EQ(y, 2.0f);
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"at0.75@1.250000"}));
  Frames(2);
  EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST_F(Sequences, TweensOfOneValueChainFromWhereTheLastEnded) {
  // Each tween reads its start value when its turn comes; a jump over both
  // (Complete) still plays them in order, callbacks included.
  Sequence s = Tweens::Sequence()
                   .Append(X(1.0f, 1.0f).OnComplete(Note("first")))
                   .AppendCallback(Note("between"))
                   .Append(X(3.0f, 1.0f).OnStart(Note("second starts")));
  Frames(12);
  EXPECT_FLOAT_EQ(x, 2.0f);  // 1 -> 3, halfway
  s.Complete();
  EXPECT_FLOAT_EQ(x, 3.0f);
  // The three notes share one moment, in timeline order. Complete did not run them again.
  EXPECT_EQ(log, (std::vector<std::string>{"first@1.000000", "between@1.000000", "second starts@1.000000"}));

  log.clear();
  x = 0.0f;
  Sequence t = Tweens::Sequence()
                   .Append(X(1.0f, 1.0f).OnComplete(Note("first")))
                   .AppendCallback(Note("between"))
                   .Append(X(3.0f, 1.0f).OnComplete(Note("second")));
  // No frame has run yet, so both tweens start and end inside this call, the second one reading
  // the 1 the first left.
  t.Complete();
  EXPECT_FLOAT_EQ(x, 3.0f);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(Sequences, LoopsRestartAndYoyo) {
  int marks = 0;
  Sequence restart = Tweens::Sequence()
                         .Append(X(1.0f, 1.0f))
                         .InsertCallback(0.5f, [&] { ++marks; })
                         .SetLoops(2, LoopType::Restart);
  EXPECT_FLOAT_EQ(restart.Duration(), 2.0f);
  // 1.25 s: the second loop has put x back to 0 and gone a quarter of the way.
  Frames(10);
  EXPECT_FLOAT_EQ(x, 0.25f);
  Frames(6);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_EQ(marks, 2);

  x = 0.0f;
  marks = 0;
  Sequence yoyo = Tweens::Sequence()
                      .Append(X(1.0f, 1.0f))
                      .InsertCallback(0.5f, [&] { ++marks; })
                      .SetLoops(2, LoopType::Yoyo);
  // 1.5 s: the way back is at its middle, exactly on the callback's position, so it has already
  // run again.
  Frames(12);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_EQ(marks, 2);  // passed forwards, then backwards
  Frames(4);
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(Sequences, NestedDelayBecomesAGapAndSequencesNest) {
  Sequence inner = Tweens::Sequence().AppendInterval(0.25f).Append(X(1.0f, 0.5f));
  Sequence outer = Tweens::Sequence().Append(X(-1.0f, 0.5f).SetDelay(0.5f)).Append(inner);
  // The first child takes 0.5 s of delay and 0.5 s of movement, the inner sequence 0.25 + 0.5 =
  // 0.75 s, together 1.75 s.
  EXPECT_FLOAT_EQ(outer.Duration(), 1.75f);
  Frames(4);
  EXPECT_FLOAT_EQ(x, 0.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(x, -1.0f);
  // 1.5 s in: the inner gap ended at 1.25 s, and its tween is 0.25 s into 0.5 s.
  Frames(4);
  EXPECT_FLOAT_EQ(x, 0.0f);  // -1 -> 1, halfway
  EXPECT_TRUE(inner.IsPlaying());
  // The nested tweens go with the outer sequence.
  outer.Kill();
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(Sequences, EaseAppliesToTheWholeTimeline) {
  // InQuad bends the sequence's own time: half of it gives 0.5 * 0.5 = 0.25, which is halfway
  // through the first child.
  Tweens::Sequence().Append(X(1.0f, 0.5f)).Append(X(2.0f, 0.5f)).SetEase(Ease::InQuad);
  Frames(4);  // timeline at 0.25 s of 1 s
  EXPECT_FLOAT_EQ(x, 0.5f);
  Frames(4);
  EXPECT_FLOAT_EQ(x, 2.0f);
}

TEST_F(Sequences, MisuseIsRefusedWithAnError) {
  Tween a = X(1.0f, 1.0f);
  Sequence s = Tweens::Sequence().Append(a);
  Tweens::Sequence().Append(a);
  EXPECT_TRUE(Logged(LogLevel::Error, "Sequence.Append: the tween already belongs to a sequence"));
  a.Kill();
  EXPECT_TRUE(Logged(LogLevel::Error, "Tween.Kill: the tween belongs to a sequence"));
  // The refused Kill left the tween alive inside its sequence.
  EXPECT_TRUE(a.IsActive());
  Tween endless = X(2.0f, 1.0f).SetLoops(-1);
  s.Append(endless);
  EXPECT_TRUE(Logged(LogLevel::Warning, "can't loop forever"));
  // The endless tween is accepted with a finite length: 1 s on top of the first second.
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  // The first update starts the sequence and closes it to additions.
  Frames(1);
  s.Append(X(3.0f, 1.0f));
  EXPECT_TRUE(Logged(LogLevel::Error, "Sequence.Append: the sequence has already started"));
  // Left alone for a frame, this tween starts by itself and can no longer be added.
  Tween started = X(0.0f, 1.0f);
  Frames(1);
  Tweens::Sequence().Append(started);
  EXPECT_TRUE(Logged(LogLevel::Error, "Sequence.Append: the tween has already started"));
  Sequence self = Tweens::Sequence();
  self.Append(self);
  EXPECT_TRUE(Logged(LogLevel::Error, "can't hold itself"));
  // An empty handle (a failed shortcut) is skipped without a second message.
  const int errors = Count(LogLevel::Error);
  // DOMove reports the null transform itself and returns an empty handle, so the count rises by
  // one, not by two or three.
  Tweens::Sequence().Append(Tween()).Join(Tweens::DOMove(nullptr, Vector3(1), 1.0f));
  EXPECT_EQ(Count(LogLevel::Error), errors + 1);
  EXPECT_TRUE(Logged(LogLevel::Error, "Tweens.DOMove: the transform is null"));
}

TEST_F(Sequences, ByTargetAndDestroyedTarget) {
  GameObject* go = GameObject::Create("panel");
  Sequence s = Tweens::Sequence().Append(X(1.0f, 1.0f)).AppendCallback(Note("end")).SetTarget(go->transform());
  Frames(2);
  EXPECT_TRUE(Tweens::IsTweening(go->transform()));
  // Counts the sequence as one, without its child. Completing runs the callback at the end too.
  EXPECT_EQ(Tweens::Complete(go->transform()), 1);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_EQ(log.size(), 1u);

  Sequence t = Tweens::Sequence().Append(X(0.0f, 1.0f)).AppendCallback(Note("never")).SetTarget(go);
  Frames(2);
  Object::DestroyImmediate(go);
  // Would carry the sequence past its end at 1 s if it had outlived its target.
  Frames(8);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(Sequences, UnscaledSequenceRunsWhilePaused) {
  // Set on the sequence alone; the child follows its parent's clock.
  Tweens::Sequence().Append(X(1.0f, 1.0f)).SetUpdate(true);
  Time::set_timeScale(0.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(Sequences, EmptyOrCallbackOnlySequenceEndsAtOnce) {
  Sequence s = Tweens::Sequence().AppendCallback(Note("a")).PrependCallback(Note("first")).OnComplete(Note("done"));
  EXPECT_FLOAT_EQ(s.Duration(), 0.0f);
  Frames(1);
  // Nothing runs while it is being built. The first update at 0.125 s runs the callbacks in
  // timeline order, then OnComplete.
  EXPECT_EQ(log, (std::vector<std::string>{"first@0.125000", "a@0.125000", "done@0.125000"}));
}

TEST_F(Sequences, RestartAndGotoRewindTheChildren) {
  // Kept after completing, so IsComplete can be asked at the end and the sequence has to be killed
  // by hand.
  Sequence s = Tweens::Sequence().Append(X(1.0f, 1.0f)).Append(X(2.0f, 1.0f)).SetAutoKill(false);
  Frames(12);
  EXPECT_FLOAT_EQ(x, 1.5f);
  // Moves from the middle of the second child back into the first, so the second must be undone
  // before the first is placed at 0.5.
  s.Goto(0.5f);
  EXPECT_FLOAT_EQ(x, 0.5f);
  s.Restart();
  EXPECT_FLOAT_EQ(x, 0.0f);
  // 16 frames are the full 2 s: the rewound children play again from their original start.
  Frames(16);
  EXPECT_FLOAT_EQ(x, 2.0f);
  EXPECT_TRUE(s.IsComplete());
  s.Kill();
}

}  // namespace
