/*
 * Pins the scalar math helpers, from rounding and angle wrapping to interpolation, damping, powers
 * of two and noise, along with the vector form of the damping. Most checks run a table of inputs
 * and expected results that includes the edge cases, such as ties, zero lengths and values outside
 * the int range. The damping tests instead simulate frames, passing the value and velocity of one
 * call into the next. The noise test sweeps a grid and then checks single points.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/math/mathf.h"
#include "engine/core/math/vector.h"

namespace engine {
namespace {

TEST(MathfRounding, HalvesGoToEven) {
  struct Case {
    float in;
    int out;
  };
  // 0.49999997 is the largest float below 0.5. Adding 0.5 and taking the floor would fail here,
  // because the float sum rounds up to 1. 8388609 is 2^23 + 1, where floats have no fraction bits
  // left; adding 0.5 there ends in a tie that rounds to 8388610.
  const Case cases[] = {{0.5f, 0},        {1.5f, 2},   {2.5f, 2},   {3.5f, 4},
                        {-0.5f, 0},       {-1.5f, -2}, {-2.5f, -2}, {0.49999997f, 0},
                        {0.50000006f, 1}, {3.7f, 4},   {-3.7f, -4}, {8388609.0f, 8388609}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
    EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
  }
}

TEST(MathfRounding, IntConversionsSaturate) {
  // Casting a float outside the int range is undefined behaviour in C++, so the helpers have to
  // clamp before they convert. NaN has no nearest limit and gives 0.
  EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
  EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
  EXPECT_EQ(Mathf::CeilToInt(NAN), 0);
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
}

TEST(MathfWrapping, RepeatPingPongDeltaAngleLerpAngle) {
  struct Case {
    float a, b, expected;
  };
  // The result stays below the length. For -1e-8 and 360, adding one length gives a float that
  // rounds to 360 itself, so 0 is expected instead. A length of 0 also gives 0, not the NaN of a
  // division by zero.
  const Case repeat[] = {{0.0f, 3.0f, 0.0f},  {3.0f, 3.0f, 0.0f},  {4.5f, 3.0f, 1.5f},
                         {-1.0f, 3.0f, 2.0f}, {-3.0f, 3.0f, 0.0f}, {-1e-8f, 360.0f, 0.0f},
                         {5.0f, 0.0f, 0.0f}};
  for (const Case& c : repeat)
    EXPECT_FLOAT_EQ(Mathf::Repeat(c.a, c.b), c.expected) << c.a << " " << c.b;
  // The period is twice the length: with length 2, an input of 5 is 1 into the second period, and
  // -1 acts like 3, which is on the way back down at 1.
  const Case pingPong[] = {{0.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, {2.0f, 2.0f, 2.0f},
                           {3.0f, 2.0f, 1.0f}, {4.0f, 2.0f, 0.0f}, {5.0f, 2.0f, 1.0f},
                           {-1.0f, 2.0f, 1.0f}};
  for (const Case& c : pingPong) EXPECT_FLOAT_EQ(Mathf::PingPong(c.a, c.b), c.expected) << c.a;
  // Results lie above -180 and up to 180 inclusive. An exact half turn therefore comes out as
  // +180, while 190 becomes -170.
  const Case delta[] = {{0.0f, 90.0f, 90.0f},   {350.0f, 10.0f, 20.0f},  {10.0f, 350.0f, -20.0f},
                        {0.0f, 180.0f, 180.0f}, {0.0f, 190.0f, -170.0f}, {720.0f, -30.0f, -30.0f},
                        {-90.0f, 90.0f, 180.0f}};
  for (const Case& c : delta)
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.a, c.b), c.expected) << c.a << " " << c.b;
  // LerpAngle at t = 0.5 takes the short way round; values are not wrapped.
  const Case lerpAngle[] = {{350.0f, 10.0f, 360.0f},
                            {10.0f, 350.0f, 0.0f},
                            {0.0f, 90.0f, 45.0f},
                            {-170.0f, 170.0f, -180.0f}};
  // The result is the start plus half the short difference. From 350 to 10 the difference is +20,
  // which gives 360 and not 0; from -170 to 170 it is -20, which gives -180.
  for (const Case& c : lerpAngle)
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(c.a, c.b, 0.5f), c.expected) << c.a;
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // The step exceeds the 20 degrees left, so the target comes back as it was passed in, 10 and not
  // 370.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathfInterpolation, LerpInverseLerpAndSmoothStep) {
  struct Case {
    float a, b, v, expected;
  };
  // Swapped ends are allowed: (2.5 - 10) / (0 - 10) is 0.75. Values beyond the ends clamp to 0 or
  // 1, and equal ends give 0 for any v instead of dividing by zero.
  const Case inverse[] = {{0.0f, 10.0f, 5.0f, 0.5f},  {10.0f, 0.0f, 2.5f, 0.75f},
                          {0.0f, 10.0f, -5.0f, 0.0f}, {0.0f, 10.0f, 15.0f, 1.0f},
                          {3.0f, 3.0f, 3.0f, 0.0f},   {3.0f, 3.0f, 7.0f, 0.0f}};
  for (const Case& c : inverse) EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.v), c.expected);
  EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
  // The eased fraction is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625, times the span of 10.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 3.0f), 1.0f);
  // Zero counts as positive, so callers cannot use Sign to detect it.
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_FLOAT_EQ(Mathf::Max({1.0f, 7.0f, -2.0f}), 7.0f);
  EXPECT_EQ(Mathf::Min({4, -1, 9}), -1);
  // An empty list gives 0; there is no first element to start the comparison from.
  EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
  // The sum rounds to the next float after 1, so plain equality would fail here.
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(MathfSmoothDamp, ConvergesWithoutOvershoot) {
  // One pass runs without a speed limit. The other allows 5 units per second, so covering 10 units
  // takes at least 2 of the 4 simulated seconds (240 frames of 1/60).
  for (float maxSpeed : {Mathf::Infinity, 5.0f}) {
    float value = 0.0f;
    // SmoothDamp reads and updates this through a reference, so the same variable has to live
    // across all frames of one run.
    float velocity = 0.0f;
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 240; ++frame) {
      float next = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, maxSpeed, dt);
      // These are fatal checks because each frame builds on the last; after one bad step the later
      // messages would say nothing new.
      ASSERT_GE(next, value) << "frame " << frame;
      ASSERT_LE(next, 10.0f) << "frame " << frame;
      // With a limit of 5 a frame may move at most 5/60, about 0.083; the factor leaves room for
      // rounding. With an infinite limit this check cannot fail.
      ASSERT_LE(next - value, maxSpeed * dt * 1.0001f) << "frame " << frame;
      value = next;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f) << "max speed " << maxSpeed;
  }
  // A time step of 0 changes nothing (and divides by nothing).
  float velocity = 2.0f;
  // Both the returned value and the velocity have to come back unchanged.
  EXPECT_EQ(Mathf::SmoothDamp(1.0f, 5.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 1.0f);
  EXPECT_EQ(velocity, 2.0f);
}

TEST(MathfSmoothDamp, VectorConvergesWithoutOvershoot) {
  const Vector3 target(3.0f, -4.0f, 12.0f);
  Vector3 value(0.0f);
  Vector3 velocity(0.0f);
  float previousDistance = Vec3::Distance(value, target);
  for (int frame = 0; frame < 300; ++frame) {
    value = Vec3::SmoothDamp(value, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
    float distance = Vec3::Distance(value, target);
    // The distance may not grow from one frame to the next; the small allowance covers rounding
    // once the value has all but arrived.
    ASSERT_LE(distance, previousDistance + 1e-6f) << "frame " << frame;
    // Stays on the segment toward the target: never passes it.
    ASSERT_GE(Vec3::Dot(target - value, target), -1e-4f) << "frame " << frame;
    previousDistance = distance;
  }
  EXPECT_LT(previousDistance, 1e-3f);
}

TEST(MathfPowersOfTwo, Table) {
  struct Case {
    int in;
    bool isPower;
    int next;
    int closest;
  };
  // Zero and negative inputs are not powers of two and map to 0. For the closest power, 5 is
  // nearer to 4 than to 8, while 3 and 6 lie midway between two powers and go to the larger one.
  const Case cases[] = {{0, false, 0, 0},          {1, true, 1, 1},          {2, true, 2, 2},
                        {3, false, 4, 4},          {5, false, 8, 4},         {6, false, 8, 8},
                        {1000, false, 1024, 1024}, {1024, true, 1024, 1024}, {-4, false, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::IsPowerOfTwo(c.in), c.isPower) << c.in;
    EXPECT_EQ(Mathf::NextPowerOfTwo(c.in), c.next) << c.in;
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.in), c.closest) << c.in;
  }
}

TEST(MathfPerlinNoise, DeterministicSmoothAndInRange) {
  // The extremes start at the opposite ends of the range, so the samples pull them apart.
  float low = 1.0f;
  float high = 0.0f;
  for (int i = 0; i < 200; ++i) {
    for (int j = 0; j < 200; ++j) {
      // x runs from -17 to about 17.4, which covers negative coordinates and cell borders, and the
      // uneven steps sample many different places inside the cells.
      float x = i * 0.173f - 17.0f;
      float y = j * 0.131f + 5.0f;
      float n = Mathf::PerlinNoise(x, y);
      ASSERT_GE(n, 0.0f);
      ASSERT_LE(n, 1.0f);
      // Continuous: a tiny step moves the value a little.
      ASSERT_NEAR(Mathf::PerlinNoise(x + 1e-3f, y), n, 0.01f);
      low = std::fmin(low, n);
      high = std::fmax(high, n);
    }
  }
  // Staying within 0 to 1 is not enough: a function that hovered around 0.5 would pass the loop
  // above.
  EXPECT_LT(low, 0.25f);
  EXPECT_GT(high, 0.75f);
  EXPECT_EQ(Mathf::PerlinNoise(3.0f, -2.0f), 0.5f);  // lattice points
  EXPECT_EQ(Mathf::PerlinNoise(1.37f, 2.71f), Mathf::PerlinNoise(1.37f, 2.71f));
  // The lattice repeats every 256 cells.
  EXPECT_NEAR(Mathf::PerlinNoise(1.25f, 2.5f), Mathf::PerlinNoise(257.25f, 2.5f), 1e-5f);
  // The same offset in the neighbouring cell gives another value, so the pattern does not repeat
  // with every cell.
  EXPECT_NE(Mathf::PerlinNoise(1.25f, 2.5f), Mathf::PerlinNoise(2.25f, 2.5f));
}

}  // namespace
}  // namespace engine
