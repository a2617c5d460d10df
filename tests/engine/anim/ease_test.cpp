/*
 * Checks the easing functions against hand-worked values and against rules that hold for whole
 * families. One table, Cases, gives two inner points for each ease and feeds both the known-point
 * test and the test of the ends. A third test compares each In ease with its Out partner, which
 * would show a slip in just one of the two. The rest covers easing by a curve and the enum names
 * that data files use. The tests share nothing but the constant table, so their order is free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/ease.h"

using namespace engine;

namespace {

// One ease with its expected values at two inner points. The ends need no fields, since each ease
// starts at 0 and finishes at 1.
struct EaseCase {
  Ease ease;
  float quarter;  // value at t = 0.25
  float half;     // value at t = 0.5
};

// Values worked out by hand from each family's formula.
const std::vector<EaseCase>& Cases() {
  // An InOut ease runs its In form at double speed and half height up to the middle, hence 0.5
  // there and, for InOutQuad at 0.25, 0.5 * 0.5^2 = 0.125. InOutBack uses a larger s, 1.70158 *
  // 1.525 = 2.5949095, so it is not simply InBack squeezed. Back and elastic values may leave the
  // range 0 to 1.
  static const std::vector<EaseCase> cases = {
      {Ease::Linear, 0.25f, 0.5f},
      {Ease::InSine, 1.0f - std::cos(3.14159265f / 8.0f), 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, std::sin(3.14159265f / 8.0f), std::sqrt(0.5f)},
      {Ease::InOutSine, 0.5f - 0.5f * std::sqrt(0.5f), 0.5f},
      {Ease::InQuad, 0.0625f, 0.25f},
      {Ease::OutQuad, 0.4375f, 0.75f},
      {Ease::InOutQuad, 0.125f, 0.5f},
      {Ease::InCubic, 0.015625f, 0.125f},
      {Ease::OutCubic, 0.578125f, 0.875f},
      {Ease::InOutCubic, 0.0625f, 0.5f},
      {Ease::InQuart, 0.00390625f, 0.0625f},
      {Ease::OutQuart, 0.68359375f, 0.9375f},
      {Ease::InOutQuart, 0.03125f, 0.5f},
      {Ease::InQuint, 0.0009765625f, 0.03125f},
      {Ease::OutQuint, 0.7626953125f, 0.96875f},
      {Ease::InOutQuint, 0.015625f, 0.5f},
      {Ease::InExpo, std::exp2(-7.5f), 0.03125f},
      {Ease::OutExpo, 1.0f - std::exp2(-2.5f), 0.96875f},
      {Ease::InOutExpo, 0.015625f, 0.5f},
      {Ease::InCirc, 1.0f - std::sqrt(0.9375f), 1.0f - std::sqrt(0.75f)},
      {Ease::OutCirc, std::sqrt(0.4375f), std::sqrt(0.75f)},
      {Ease::InOutCirc, 0.5f * (1.0f - std::sqrt(0.75f)), 0.5f},
      // Back: t^2 ((s + 1) t - s) with s = 1.70158.
      {Ease::InBack, 0.0625f * (2.70158f * 0.25f - 1.70158f), 0.25f * (2.70158f * 0.5f - 1.70158f)},
      {Ease::OutBack, 1.0f - 0.5625f * (2.70158f * 0.75f - 1.70158f), 1.0f - 0.25f * (2.70158f * 0.5f - 1.70158f)},
      {Ease::InOutBack, 0.125f * (3.5949095f * 0.5f - 2.5949095f), 0.5f},
      // Elastic: 2^(10t - 10) swings of period 0.3, shifted so that they meet 0 and 1.
      {Ease::InElastic, -std::exp2(-7.5f) * std::sin((2.5f - 10.75f) * 2.0943951f), -0.015625f},
      {Ease::OutElastic, std::exp2(-2.5f) * std::sin((2.5f - 0.75f) * 2.0943951f) + 1.0f, 1.015625f},
      {Ease::InOutElastic, -0.5f * std::exp2(-5.0f) * std::sin((5.0f - 11.125f) * 1.3962634f), 0.5f},
      // Bounce: the floor reached at 1 / 2.75, then hops of height 1/4, 1/16, 1/64.
      {Ease::InBounce, 1.0f - (7.5625f * std::pow(0.75f - 2.25f / 2.75f, 2.0f) + 0.9375f), 0.234375f},
      {Ease::OutBounce, 7.5625f * 0.0625f, 0.765625f},
      {Ease::InOutBounce, 0.5f * (1.0f - 0.765625f), 0.5f},
  };
  return cases;
}

TEST(Ease, KnownPointsOfEveryFamily) {
  for (const EaseCase& c : Cases()) {
    SCOPED_TRACE(EnumName(c.ease));
    // The ends are held to float equality, so that a finished ease lands on its target; the inner
    // points allow for rounding.
    EXPECT_FLOAT_EQ(Eases::Evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_NEAR(Eases::Evaluate(c.ease, 0.25f), c.quarter, 1e-5f);
    EXPECT_NEAR(Eases::Evaluate(c.ease, 0.5f), c.half, 1e-5f);
    EXPECT_FLOAT_EQ(Eases::Evaluate(c.ease, 1.0f), 1.0f);
  }
}

TEST(Ease, EndsAreContinuousAndInputIsClamped) {
  for (const EaseCase& c : Cases()) {
    SCOPED_TRACE(EnumName(c.ease));
    // No jump at the ends: the closed forms meet 0 and 1 (within float noise).
    EXPECT_NEAR(Eases::Evaluate(c.ease, 1e-6f), 0.0f, 2e-3f);
    // The tolerance leaves room for the circular eases, which are vertical at one end: InCirc is
    // still about 0.0014 short of 1 here.
    EXPECT_NEAR(Eases::Evaluate(c.ease, 1.0f - 1e-6f), 1.0f, 2e-3f);
    EXPECT_FLOAT_EQ(Eases::Evaluate(c.ease, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Eases::Evaluate(c.ease, 3.0f), 1.0f);
    // NaN compares false with everything, so it needs a defined result of its own: it reads as the
    // start.
    EXPECT_FLOAT_EQ(Eases::Evaluate(c.ease, std::nanf("")), 0.0f);
  }
}

TEST(Ease, InAndOutMirrorEachOther) {
  const std::vector<std::pair<Ease, Ease>> pairs = {
      {Ease::InSine, Ease::OutSine},   {Ease::InQuad, Ease::OutQuad},       {Ease::InCubic, Ease::OutCubic},
      {Ease::InQuart, Ease::OutQuart}, {Ease::InQuint, Ease::OutQuint},     {Ease::InExpo, Ease::OutExpo},
      {Ease::InCirc, Ease::OutCirc},   {Ease::InBack, Ease::OutBack},       {Ease::InElastic, Ease::OutElastic},
      {Ease::InBounce, Ease::OutBounce}};
  // An Out ease is its In ease turned by half a turn. InQuad at 0.3 gives 0.09 and OutQuad at 0.7
  // gives 0.91, which add up to 1.
  for (auto [in, out] : pairs)
    for (float t : {0.1f, 0.3f, 0.7f, 0.9f}) {
      SCOPED_TRACE(std::string(EnumName(in)) + " at " + std::to_string(t));
      EXPECT_NEAR(Eases::Evaluate(in, t), 1.0f - Eases::Evaluate(out, 1.0f - t), 1e-5f);
    }
}

TEST(Ease, CurveIsReadOverItsOwnTimeSpan) {
  // Keys from 0 to 2 seconds: the ease's t = 0.5 reads the curve at 1 second.
  AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 1.0f);
  // The curve rises from 0 to 1 over 2 s; read at 0.5 s instead of 1 s it would give 0.25.
  EXPECT_NEAR(Eases::Evaluate(curve, 0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(Eases::Evaluate(curve, 1.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(Eases::Evaluate(curve, 2.0f), 1.0f, 1e-6f);  // clamped
  // A curve with no keys reads 0 everywhere (AnimationCurve's rule).
  EXPECT_FLOAT_EQ(Eases::Evaluate(AnimationCurve(), 0.7f), 0.0f);
}

TEST(Ease, NamesReadBackForDataFiles) {
  EXPECT_STREQ(EnumName(Ease::OutBack), "OutBack");
  long long value = 0;
  // The null pointer serves just to name the type Ease. The assertion ends the test if the name is
  // not found, before value is used.
  ASSERT_TRUE(EnumValue(EngineEnumNames(static_cast<Ease*>(nullptr)), "InOutBounce", &value));
  EXPECT_EQ(static_cast<Ease>(value), Ease::InOutBounce);
}

}  // namespace
