// The weighted pick and the shuffle, with the exact draws they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "support/helpers/helpers.h"

namespace {

using Nivo::Helpers::Helpers;

// Records every draw and answers from a script (0 once the script runs out).
struct RecordingRandom {
  std::vector<int> script;
  // Keeps the arguments of every call, so a test can check the number, order and ranges of the
  // draws as well as the result.
  std::vector<std::pair<int, int>> draws;
  int Range(int min, int max) {
    draws.emplace_back(min, max);
    const std::size_t i = draws.size() - 1;
    // Once the script is used up the answer is min, which is 0 for the ranges expected here.
    return i < script.size() ? script[i] : min;
  }
};

int Weight(int w) { return w; }

TEST(WeightedPick, DrawsAndResults) {
  struct Case {
    const char* name;
    std::vector<int> weights;
    std::vector<int> script;
    int result;
    std::vector<std::pair<int, int>> draws;
  };
  // Each positive weight costs one draw below the running total that includes it, and the item
  // replaces the current pick when the draw reaches the total before it. With {2, 3} the second
  // draw is from 0 to 4: 1 keeps the first item, 2 takes the second, which gives it 3 chances in
  // 5.
  const std::vector<Case> cases = {
      {"all zero: none, no draw", {0, 0, 0}, {}, -1, {}},
      {"empty list", {}, {}, -1, {}},
      {"one weighted among zeros: one draw", {0, 5, 0}, {3}, 1, {{0, 5}}},
      {"single weight of one", {1}, {0}, 0, {{0, 1}}},
      {"second kept when the draw is below the total", {2, 3}, {0, 1}, 0, {{0, 2}, {0, 5}}},
      {"second taken when the draw reaches the total", {2, 3}, {1, 2}, 1, {{0, 2}, {0, 5}}},
      {"negative weights are skipped like zero", {-4, 2}, {1}, 1, {{0, 2}}},
      {"a zero between keeps the running total", {1, 0, 1}, {0, 1}, 2, {{0, 1}, {0, 2}}},
  };
  for (const Case& c : cases) {
    RecordingRandom random{c.script, {}};
    EXPECT_EQ(Helpers::RandomIndex(c.weights, Weight, random), c.result) << c.name;
    EXPECT_EQ(random.draws, c.draws) << c.name;
  }
}

TEST(WeightedPick, RandomGivesTheItemOrNone) {
  const std::vector<std::string> items = {"a", "b", "c"};
  // Three weights of 1 give the ranges 1, 2 and 3. The last draw of 2 reaches the previous total
  // of 2, so "c" wins.
  RecordingRandom random{{0, 0, 2}, {}};
  EXPECT_EQ(Helpers::Random(items, [](const std::string&) { return 1; }, random), "c");
  EXPECT_EQ(Helpers::Random(items, [](const std::string&) { return 0; }), std::nullopt);
}

TEST(WeightedPick, FollowsTheWeightsOnTheSharedGenerator) {
  engine::Random::InitState(3);
  const std::vector<int> weights = {1, 0, 3};
  std::vector<int> counts(3, 0);
  for (int i = 0; i < 4000; ++i) ++counts[static_cast<std::size_t>(Helpers::RandomIndex(weights, Weight))];
  EXPECT_EQ(counts[1], 0);
  // The expected share is 3 / (1 + 3) = 0.75. The margin is over four standard deviations for 4000
  // picks, and the fixed seed makes the outcome repeatable.
  EXPECT_NEAR(counts[2] / 4000.0, 0.75, 0.03);
}

TEST(Shuffle, DrawsAndSwaps) {
  std::vector<char> list = {'a', 'b', 'c'};
  RecordingRandom random{{0, 1}, {}};
  Helpers::Shuffle(list, 1, random);
  // A pass runs from the last index down to 1 and draws from 0 to i inclusive; index 0 has nothing
  // left to swap with and costs no draw.
  EXPECT_EQ(random.draws, (std::vector<std::pair<int, int>>{{0, 3}, {0, 2}}));
  EXPECT_EQ(list, (std::vector<char>{'c', 'b', 'a'}));  // i=2 swaps with 0; i=1 stays

  RecordingRandom none;
  std::vector<char> untouched = {'x', 'y'};
  Helpers::Shuffle(untouched, 0, none);
  std::vector<char> single = {'s'};
  Helpers::Shuffle(single, 5, none);
  EXPECT_TRUE(none.draws.empty());
  EXPECT_EQ(untouched, (std::vector<char>{'x', 'y'}));

  RecordingRandom counted;
  std::vector<int> ten(10);
  Helpers::Shuffle(ten, 3, counted);
  EXPECT_EQ(counted.draws.size(), 27u);  // passes x (count - 1)
}

TEST(Shuffle, SameSeedSameOrderAndAPermutation) {
  std::vector<int> a(20), b(20);
  for (int i = 0; i < 20; ++i) a[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)] = i;
  engine::Random::InitState(12345);
  Helpers::Shuffle(a, 20);
  // The first shuffle has moved the shared generator on, so it is seeded again to repeat the same
  // draws.
  engine::Random::InitState(12345);
  Helpers::Shuffle(b, 20);
  EXPECT_EQ(a, b);
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
}

TEST(Loop, Table) {
  struct Case {
    int index, count, loopStart, result, loops;
  };
  // Past the end, the index wraps within loopStart to count - 1. For 12 with count 5 and start 2
  // that section is 3 long: (12 - 2) % 3 = 1 gives index 3, and (12 - 2) / 3 = 3 loops.
  const std::vector<Case> cases = {
      {7, 5, 2, 4, 1}, {3, 5, 2, 3, 0}, {12, 5, 2, 3, 3}, {5, 5, 2, 2, 1}, {9, 1, 0, 9, 0}, {4, 5, 0, 4, 0},
      {6, 5, 5, 6, 0},  // a loop start at the end: logged, the index itself
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that Loop writes the count even when it is 0.
    int loops = -1;
    EXPECT_EQ(Helpers::Loop(c.index, c.count, c.loopStart, loops), c.result) << c.index << "," << c.count;
    EXPECT_EQ(loops, c.loops) << c.index << "," << c.count;
  }
}

TEST(UppercaseFirst, Table) {
  EXPECT_EQ(Helpers::UppercaseFirst(""), "");
  EXPECT_EQ(Helpers::UppercaseFirst("coin"), "Coin");
  EXPECT_EQ(Helpers::UppercaseFirst("Coin"), "Coin");
  EXPECT_EQ(Helpers::UppercaseFirst("1st"), "1st");
  // The first byte of a multi-byte character is not an ASCII letter and has to pass through
  // unchanged.
  EXPECT_EQ(Helpers::UppercaseFirst("金币"), "金币");
}

}  // namespace
