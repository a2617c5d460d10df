/*
 * Tests the random generator, whose state is static and shared by every kind of draw, so what a
 * call returns depends on the seed or state set before it and on the number of draws since. The
 * first tests compare whole sequences after seeding or restoring a state. The later ones check the
 * limits of int and float ranges, how many draws a call takes, and how evenly the results are
 * spread. With fixed seeds the statistical checks give the same result in each run.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

// A few mixed draws, so that replays compare every kind of draw.
struct Draws {
  std::vector<std::uint32_t> raw;
  std::vector<int> ints;
  std::vector<float> floats;
  std::vector<Vector3> points;
  std::vector<glm::quat> rotations;
  // Floats are compared exactly, which is right for a replay: the same state has to give the same
  // values down to the last bit.
  bool operator==(const Draws&) const = default;
};

// The calls run in a fixed order and each moves the shared state on, so two results match just
// when both start from the same state. Some tests drop the result and call this to advance the
// generator.
Draws Draw(int n) {
  Draws d;
  for (int i = 0; i < n; ++i) {
    d.raw.push_back(Random::NextUInt());
    d.ints.push_back(Random::Range(-50, 50));
    d.floats.push_back(Random::Range(-2.0f, 3.0f));
    d.floats.push_back(Random::value());
    d.points.push_back(Random::insideUnitSphere());
    d.points.push_back(Random::onUnitSphere());
    d.points.push_back(Vector3(Random::insideUnitCircle(), 0.0f));
    d.rotations.push_back(Random::rotation());
  }
  return d;
}

TEST(RandomTest, SameSeedGivesSameSequenceAndSeedsDiffer) {
  Random::InitState(1234);
  const Draws a = Draw(200);
  Random::InitState(1234);
  EXPECT_EQ(Draw(200), a);
  Random::InitState(1235);
  // Comparing the raw outputs is enough here, since the other draws are derived from the same
  // stream.
  EXPECT_NE(Draw(200).raw, a.raw);
}

// The generator is part of saved data (level orders): its outputs must never
// change between builds or platforms.
TEST(RandomTest, OutputIsPinned) {
  Random::InitState(0);
  // Elements of a braced list are evaluated from left to right, which function arguments are not,
  // so the three draws land in order.
  const std::vector<std::uint32_t> seed0 = {Random::NextUInt(), Random::NextUInt(), Random::NextUInt()};
  EXPECT_EQ(seed0, (std::vector<std::uint32_t>{4221392575u, 471550101u, 1994856487u}));
  Random::InitState(-7);
  // The order of these two lines matters: value() checks the draw that comes after the one Range
  // took. The hex literal states the exact float, with no decimal rounding.
  EXPECT_EQ(Random::Range(0, 1000), 493);
  EXPECT_EQ(Random::value(), 0x1.a7fb38p-1f);
}

TEST(RandomTest, UnseededGeneratorStartsLikeSeedZero) {
  const Draws fresh = Draw(20);
  Random::InitState(0);
  EXPECT_EQ(Draw(20), fresh);
}

TEST(RandomTest, RestoringStateReplaysTheDraws) {
  Random::InitState(99);
  // Moves away from the seed, so the saved state lies in the middle of a sequence.
  Draw(17);
  const Random::State saved = Random::state();
  const Draws first = Draw(100);
  EXPECT_NE(Random::state(), saved);
  Random::set_state(saved);
  EXPECT_EQ(Draw(100), first);

  // A saved state is a plain value: it survives other seeding in between.
  Random::State copy = saved;
  Random::InitState(5);
  Draw(3);
  Random::set_state(copy);
  EXPECT_EQ(Draw(100), first);
}

TEST(RandomTest, AllZeroStateIsReplacedBySeedZero) {
  Random::set_state(Random::State{});
  const std::uint32_t a = Random::NextUInt();
  Random::InitState(0);
  EXPECT_EQ(Random::NextUInt(), a);
  // Rules out a generator stuck at 0, which would satisfy the equality above.
  EXPECT_NE(a, 0u);
}

TEST(RandomTest, IntRangeExcludesMaxAndEmptyRangeGivesMin) {
  struct Case {
    int min, max;
  };
  // The last two rows sit at the ends of the int range, where computing max - min or min + offset
  // carelessly could overflow.
  const Case cases[] = {{0, 1}, {0, 2}, {-5, 5}, {7, 10}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 3, INT_MAX}};
  Random::InitState(42);
  for (const Case& c : cases) {
    // One counter per possible value, indexed by its offset from min; the offset is computed in
    // long long so that it cannot overflow.
    std::vector<int> seen(static_cast<size_t>(static_cast<long long>(c.max) - c.min), 0);
    // The widest row has 10 values, so each is expected about 200 times, and one that stays unseen
    // points to a hole in the range.
    for (int i = 0; i < 2000; ++i) {
      const int v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.min) << c.min << ".." << c.max;
      ASSERT_LT(v, c.max) << c.min << ".." << c.max;
      ++seen[static_cast<size_t>(static_cast<long long>(v) - c.min)];
    }
    for (size_t k = 0; k < seen.size(); ++k) EXPECT_GT(seen[k], 0) << "value " << c.min + static_cast<long long>(k);
  }

  // Equal or reversed limits give min, unlike the float form, which accepts reversed ends as a
  // range.
  const Case empty[] = {{5, 5}, {5, 3}, {0, 0}, {-1, -10}, {INT_MAX, INT_MIN}};
  for (const Case& c : empty) EXPECT_EQ(Random::Range(c.min, c.max), c.min) << c.min << ".." << c.max;

  for (int i = 0; i < 1000; ++i) {
    const int v = Random::Range(INT_MIN, INT_MAX);  // the widest span must not overflow
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, EveryRangeCallTakesOneDraw) {
  // The second and third calls have just one possible result but still take a draw. The sequence
  // that follows therefore depends on how many calls were made, not on their limits.
  Random::InitState(3);
  Random::Range(0, 10);
  Random::Range(4, 4);
  Random::Range(1.0f, 1.0f);
  Random::value();
  const Random::State after = Random::state();
  Random::InitState(3);
  for (int i = 0; i < 4; ++i) Random::NextUInt();
  EXPECT_EQ(Random::state(), after);
}

TEST(RandomTest, IntRangeIsEvenlySpread) {
  Random::InitState(8);
  int counts[10] = {};
  for (int i = 0; i < 100000; ++i) ++counts[Random::Range(0, 10)];
  // For 100000 draws the standard deviation of each count is about 95, so 500 allows more than
  // five of them.
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
  struct Case {
    float min, max;
  };
  const Case cases[] = {{0.0f, 1.0f}, {-3.5f, 2.25f}, {1e-3f, 1e8f}, {2.0f, 1.0f}, {-1.0f, -1.0f}, {0.1f, 0.3f}};
  Random::InitState(11);
  for (const Case& c : cases) {
    // Sorting the ends lets the reversed row (2, 1) use the same checks.
    const float lo = std::fmin(c.min, c.max), hi = std::fmax(c.min, c.max);
    float seenLo = hi, seenHi = lo;
    for (int i = 0; i < 5000; ++i) {
      const float v = Random::Range(c.min, c.max);
      ASSERT_GE(v, lo) << c.min << ".." << c.max;
      // The upper end is included, unlike in the int form.
      ASSERT_LE(v, hi) << c.min << ".." << c.max;
      seenLo = std::fmin(seenLo, v);
      seenHi = std::fmax(seenHi, v);
    }
    // Spread over the whole range, not bunched at one end.
    EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f) << c.min << ".." << c.max;
    // Of 5000 draws about 50 should fall in the last hundredth at each end. With equal ends the
    // span is 0, and the check still holds.
    EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f) << c.min << ".." << c.max;
  }
  EXPECT_EQ(Random::Range(4.5f, 4.5f), 4.5f);
}

// value() takes the low 23 bits of the next output over 2^23 - 1. These states
// make the next output's low bits all clear and all set, to show that both
// ends are reached exactly (including through Range).
TEST(RandomTest, BothEndsOfTheFloatRangeAreReachable) {
  const Random::State lowest{0, 1, 2, 0};
  const Random::State highest{0, 1, 2, 0x7FFFF0};
  Random::set_state(lowest);
  EXPECT_EQ(Random::value(), 0.0f);
  Random::set_state(highest);
  EXPECT_EQ(Random::value(), 1.0f);

  // In the reversed row the lowest draw still gives the first argument, 5, and the highest the
  // second. The comparison is exact, so mixing the ends must not lose the last bit of either one.
  const float ends[][2] = {{0.1f, 0.7f}, {-1e6f, 3.3f}, {5.0f, -5.0f}};
  for (const auto& e : ends) {
    // The state is set again before each draw because the draw itself changes it.
    Random::set_state(lowest);
    EXPECT_EQ(Random::Range(e[0], e[1]), e[0]);
    Random::set_state(highest);
    EXPECT_EQ(Random::Range(e[0], e[1]), e[1]);
  }
}

TEST(RandomTest, ValueIsInUnitIntervalWithMeanOneHalf) {
  // The sum is a double so that 50000 small additions do not lose precision. The mean has a
  // standard deviation of about 0.0013, well inside the 0.01 allowed.
  Random::InitState(21);
  double sum = 0;
  for (int i = 0; i < 50000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
  }
  EXPECT_NEAR(sum / 50000, 0.5, 0.01);
}

TEST(RandomTest, UnitHelpersHaveTheRightMagnitudeAndSpread) {
  Random::InitState(77);
  const int n = 20000;
  Vector3 sumInside(0), sumOn(0);
  Vector2 sumCircle(0);
  int innerBall = 0, innerDisc = 0;
  for (int i = 0; i < n; ++i) {
    const Vector2 c = Random::insideUnitCircle();
    ASSERT_LE(glm::length(c), 1.0f);
    sumCircle += c;
    if (glm::length(c) < 0.5f) ++innerDisc;

    const Vector3 in = Random::insideUnitSphere();
    ASSERT_LE(glm::length(in), 1.0f);
    sumInside += in;
    if (glm::length(in) < 0.5f) ++innerBall;

    const Vector3 on = Random::onUnitSphere();
    ASSERT_NEAR(glm::length(on), 1.0f, 1e-6f);
    sumOn += on;

    const glm::quat q = Random::rotation();
    ASSERT_NEAR(glm::length(q), 1.0f, 1e-6f);
    const glm::quat u = Random::rotationUniform();
    ASSERT_NEAR(glm::length(u), 1.0f, 1e-6f);
  }
  // Evenly spread points cancel out, so the length of their average is near 0; a lean to one side
  // would show up here.
  EXPECT_LT(glm::length(sumCircle) / n, 0.02f);
  EXPECT_LT(glm::length(sumInside) / n, 0.02f);
  EXPECT_LT(glm::length(sumOn) / n, 0.03f);
  // Uniform over area and volume: a quarter of the disc and an eighth of the
  // ball lie within half the radius.
  EXPECT_NEAR(innerDisc / double(n), 0.25, 0.015);
  EXPECT_NEAR(innerBall / double(n), 0.125, 0.01);
}

TEST(RandomTest, RotationsAreSpreadOverAllDirections) {
  // A uniform rotation carries +z to a uniform point on the sphere.
  Random::InitState(5);
  const int n = 20000;
  Vector3 sum(0);
  int upperHalf = 0;
  for (int i = 0; i < n; ++i) {
    const Vector3 z = Random::rotation() * Vector3(0, 0, 1);
    sum += z;
    if (z.y > 0) ++upperHalf;
  }
  EXPECT_LT(glm::length(sum) / n, 0.03f);
  // The average alone could hide an uneven spread, so this also checks that half of the directions
  // point above the horizontal plane.
  EXPECT_NEAR(upperHalf / double(n), 0.5, 0.02);
}

}  // namespace
}  // namespace engine
