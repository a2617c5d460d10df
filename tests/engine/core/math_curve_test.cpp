/*
 * Checks how keyed curves and gradients turn a time into a value or a colour. Curves interpolate
 * between sorted keys using tangents, and their wrap modes decide what happens outside the key
 * range. Key editing keeps the order and rejects duplicate times, while gradients hold separate
 * colour and alpha keys and either blend between them or switch in steps.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/math/animation_curve.h"
#include "engine/core/math/gradient.h"
#include "engine/core/math/mathf.h"

namespace engine {
namespace {

TEST(AnimationCurveEvaluate, LinearEaseAndStep) {
  AnimationCurve linear = AnimationCurve::Linear(1, 10, 3, 20);
  struct Case {
    float time, value;
  };
  // The slope is (20 - 10) / (3 - 1) = 5 per unit, so time 1.5 gives 10 + 0.5 * 5 = 12.5. Times
  // outside the keys take the nearest end value.
  const Case linearCases[] = {{0, 10},       {1, 10}, {1.5f, 12.5f}, {2, 15},
                              {2.9f, 19.5f}, {3, 20}, {9, 20}};
  for (const Case& c : linearCases) EXPECT_NEAR(linear.Evaluate(c.time), c.value, 1e-4f) << c.time;

  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 2, 1);
  EXPECT_NEAR(ease.Evaluate(1), 0.5f, 1e-6f);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.15625f, 1e-6f);  // 3s^2 - 2s^3 at s = 0.25
  EXPECT_NEAR(ease.Evaluate(1.5f), 0.84375f, 1e-6f);

  // Tangents are slopes per unit of time, scaled by the key interval.
  AnimationCurve sloped({Keyframe(0, 0, 0, 2), Keyframe(2, 0, 2, 0)});
  // Both slopes of 2 become 4 over the interval of 2. Halfway their contributions are 0.5 and -0.5
  // and cancel out; at a quarter they are 0.5625 and -0.1875, which gives 0.375.
  EXPECT_NEAR(sloped.Evaluate(1), 0.0f, 1e-6f);
  EXPECT_NEAR(sloped.Evaluate(0.5f), 0.375f, 1e-6f);

  // An infinite outgoing tangent holds the key's value until the next key's time is reached, where
  // the value jumps.
  AnimationCurve step({Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 5), Keyframe(2, 9)});
  EXPECT_EQ(step.Evaluate(0.0f), 1.0f);
  EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
  EXPECT_NEAR(step.Evaluate(1.5f), 7.0f, 1e-5f);

  EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
  // A single key gives its value at any time, however far away.
  EXPECT_EQ(AnimationCurve({Keyframe(5, 7)}).Evaluate(-100), 7.0f);
  EXPECT_EQ(AnimationCurve::Constant(0, 1, 4).Evaluate(0.3f), 4.0f);
}

TEST(AnimationCurveEvaluate, WrapModes) {
  AnimationCurve curve = AnimationCurve::Linear(0, 0, 2, 1);
  curve.postWrapMode = WrapMode::Loop;
  curve.preWrapMode = WrapMode::PingPong;
  struct Case {
    float time, value;
  };
  // The range is 2 long. Looping takes 2.5 back to 0.5, which gives 0.25. Before the start the
  // curve is mirrored, so -0.5 reads as 0.5, -3 as 1 and -4.5, one full there-and-back of 4 later,
  // as 0.5 again.
  const Case cases[] = {{2.5f, 0.25f}, {3.0f, 0.5f},  {5.0f, 0.5f},  {-0.5f, 0.25f},
                        {-2.0f, 1.0f}, {-3.0f, 0.5f}, {-4.5f, 0.25f}};
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5f) << c.time;
  curve.postWrapMode = WrapMode::PingPong;
  // Mirrored at the end, 2.5 reads as 1.5 and gives 0.75, where looping gave 0.25.
  EXPECT_NEAR(curve.Evaluate(2.5f), 0.75f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(Mathf::Infinity), 0.0f, 1e-5f);  // no crash on infinite time
  curve.postWrapMode = WrapMode::ClampForever;
  EXPECT_NEAR(curve.Evaluate(2.5f), 1.0f, 1e-5f);
}

TEST(AnimationCurveKeys, KeptSortedAndEditable) {
  AnimationCurve curve({Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10)});
  ASSERT_EQ(curve.length(), 3);
  EXPECT_EQ(curve[0].time, 0.0f);
  EXPECT_EQ(curve[2].time, 2.0f);
  // Returns the index the key takes in sorted order, here between times 0 and 1.
  EXPECT_EQ(curve.AddKey(0.5f, 5), 1);
  EXPECT_EQ(curve.AddKey(1, 99), -1);  // a key already sits there
  EXPECT_EQ(curve[2].value, 10.0f);
  // Moving the key from 0.5 to 3 puts it last, and the returned index says where it went; indices
  // held from before are stale after such a move.
  EXPECT_EQ(curve.MoveKey(1, Keyframe(3, 30)), 3);
  EXPECT_EQ(curve[3], Keyframe(3, 30));
  // Only the time is refused: the new value -1 is stored, as the next check shows.
  EXPECT_EQ(curve.MoveKey(0, Keyframe(2, -1)), 0);  // time taken: the old time stays
  EXPECT_EQ(curve[0], Keyframe(0, -1));
  curve.RemoveKey(0);
  EXPECT_EQ(curve.length(), 3);
  EXPECT_EQ(curve[0].time, 1.0f);

  Log::StartCapture();
  Log::ClearCaptured();
  curve.RemoveKey(7);
  EXPECT_EQ(curve.length(), 3);
  // A bad index on read gives a key of value 0 and logs an error; with the failed removal above
  // that makes the two errors counted below.
  EXPECT_EQ(curve[-1].value, 0.0f);
  EXPECT_EQ(Log::CapturedCount(LogLevel::Error), 2);
  EXPECT_TRUE(Log::CapturedContains(LogLevel::Error, "AnimationCurve::RemoveKey: key index 7"));
  Log::StopCapture();
}

TEST(GradientEvaluate, BlendAndFixed) {
  Gradient g;
  // A gradient that has not been given keys is plain white.
  EXPECT_EQ(g.Evaluate(0.3f), Color::white());
  g.SetKeys({GradientColorKey(Color::blue(), 1.0f), GradientColorKey(Color::red(), 0.0f),
             GradientColorKey(Color::green(), 0.5f)},
            {GradientAlphaKey(1.0f, 0.0f), GradientAlphaKey(0.0f, 1.0f)});
  ASSERT_EQ(g.colorKeys().size(), 3u);
  EXPECT_EQ(g.colorKeys()[0].time, 0.0f);  // sorted

  struct Case {
    float time;
    Color blend, fixed;
  };
  // Fixed mode takes the first key at or after the time, separately for colour and alpha: at 0.25
  // that is green at 0.5 and alpha 0 at 1. Blend mixes the neighbours instead, giving half red,
  // half green and alpha 0.75.
  const Case cases[] = {
      {-1.0f, Color(1, 0, 0, 1), Color(1, 0, 0, 1)},
      {0.0f, Color(1, 0, 0, 1), Color(1, 0, 0, 1)},
      {0.25f, Color(0.5f, 0.5f, 0, 0.75f), Color(0, 1, 0, 0)},
      {0.5f, Color(0, 1, 0, 0.5f), Color(0, 1, 0, 0)},
      {0.75f, Color(0, 0.5f, 0.5f, 0.25f), Color(0, 0, 1, 0)},
      {1.0f, Color(0, 0, 1, 0), Color(0, 0, 1, 0)},
      {2.0f, Color(0, 0, 1, 0), Color(0, 0, 1, 0)},
  };
  for (const Case& c : cases) {
    g.mode = GradientMode::Blend;
    EXPECT_EQ(g.Evaluate(c.time), c.blend) << c.time;
    g.mode = GradientMode::Fixed;
    EXPECT_EQ(g.Evaluate(c.time), c.fixed) << c.time;
  }
  // Keys that start late and end early hold their colour out to the ends.
  g.SetKeys({GradientColorKey(Color::red(), 0.2f), GradientColorKey(Color::blue(), 0.8f)}, {});
  g.mode = GradientMode::Blend;
  EXPECT_EQ(g.Evaluate(0.1f), Color::red());
  EXPECT_EQ(g.Evaluate(0.9f), Color::blue());
  // Time 0.5 lies midway between 0.2 and 0.8, so both colours count half; with no alpha keys the
  // result is opaque.
  EXPECT_EQ(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 1));
}

}  // namespace
}  // namespace engine
