// The ring buffer: order after wrapping, reading back, averages and the
// capacity and index guards.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "support/helpers/circular_buffer.h"
#include "testing/test_world.h"

namespace {

using Nivo::Containers::CircularBuffer;
using Nivo::Containers::CircularBufferExtensions;
using engine::LogLevel;

// Captures the log around each test, because the guards under test report bad use as an error and
// then carry on with a fallback value.
class CircularBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Messages left from an earlier test would otherwise satisfy CapturedContains or inflate the
    // error counts.
    engine::Log::ClearCaptured();
    engine::Log::StartCapture();
  }
  void TearDown() override { engine::Log::StopCapture(); }
  static std::vector<float> Values(const CircularBuffer<float>& b) {
    std::vector<float> out;
    return b.ToList(out);
  }
};

TEST_F(CircularBufferTest, KeepsTheLastValues) {
  CircularBuffer<float> b(3);
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) b.Add(v);
  EXPECT_EQ(Values(b), (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(b[0], 2.0f);
  EXPECT_EQ(b[2], 4.0f);
  // The fourth value wraps round and overwrites slot 0, so the storage holds 4, 2, 3. GetLastIndex
  // gives the storage slot, while operator[] counts from the oldest value.
  EXPECT_EQ(b.GetLastIndex(), 0);
  EXPECT_EQ(b.Peek(), 4.0f);
  EXPECT_TRUE(b.isFull());
  EXPECT_EQ(*b.ToArraySLOW(), (std::vector<float>{2, 3, 4}));
  EXPECT_TRUE(b.Contains(3.0f));
  EXPECT_FALSE(b.Contains(1.0f));

  // Read removes the newest value, not the oldest as a queue would. That leaves 2 and 3, whose
  // average is 2.5.
  EXPECT_EQ(b.Read(), 4.0f);
  EXPECT_EQ(Values(b), (std::vector<float>{2, 3}));
  EXPECT_FLOAT_EQ(CircularBufferExtensions::GetAverage(b), 2.5f);
  // The read freed a place, so this add drops nothing.
  b.Add(9.0f);
  EXPECT_EQ(Values(b), (std::vector<float>{2, 3, 9}));

  b[1] = 5.0f;
  EXPECT_EQ(Values(b), (std::vector<float>{2, 5, 9}));
  b.Clear();
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(b.GetLastIndex(), -1);
  EXPECT_EQ(b.ToArraySLOW(), std::nullopt);
  EXPECT_EQ(b.GetCapacity(), 3);
  EXPECT_EQ(engine::Log::CapturedCount(LogLevel::Error), 0);
}

TEST_F(CircularBufferTest, EmptyReadsAndAverages) {
  CircularBuffer<float> f(4);
  EXPECT_EQ(f.Read(), 0.0f);
  EXPECT_TRUE(engine::Log::CapturedContains(LogLevel::Error, "Circular buffer is empty"));
  // A failed read must not push the count below zero, or the next add would be misplaced.
  EXPECT_EQ(f.GetCount(), 0);
  f.Add(1.0f);
  EXPECT_EQ(Values(f), (std::vector<float>{1}));
  // An average over no values is zero instead of a division by zero.
  EXPECT_EQ(CircularBufferExtensions::GetAverage(CircularBuffer<float>(2)), 0.0f);
  EXPECT_EQ(CircularBufferExtensions::GetAverage(CircularBuffer<engine::Vector2>(2)), engine::Vector2(0.0f));
  CircularBuffer<engine::Vector3> v(2);
  v.Add(engine::Vector3(1, 2, 3));
  v.Add(engine::Vector3(3, 2, 1));
  EXPECT_EQ(CircularBufferExtensions::GetAverage(v), engine::Vector3(2, 2, 2));
  EXPECT_EQ(v.Read(), engine::Vector3(3, 2, 1));
}

TEST_F(CircularBufferTest, CapacityZeroBecomesOne) {
  CircularBuffer<float> b(0);
  EXPECT_TRUE(engine::Log::CapturedContains(LogLevel::Error, "capacity 0 is below 1"));
  EXPECT_EQ(b.GetCapacity(), 1);
  b.Add(1.0f);
  b.Add(2.0f);
  EXPECT_EQ(Values(b), (std::vector<float>{2}));
  CircularBuffer<float> negative(-3);
  // Nothing has been added yet, so GetSize reports the capacity here, not the number of values
  // held.
  EXPECT_EQ(negative.GetSize(), 1);
}

TEST_F(CircularBufferTest, IndexOutsideTheValuesIsLogged) {
  CircularBuffer<float> b(3);
  b.Add(7.0f);
  // The limit is the number of values held, not the capacity: index 1 is refused although the
  // buffer has room for 3.
  EXPECT_EQ(b[1], 0.0f);
  b[-1] = 4.0f;  // lands in the scratch value
  EXPECT_EQ(Values(b), (std::vector<float>{7}));
  // One error comes from the read at 1 and one from the write at -1.
  EXPECT_EQ(engine::Log::CapturedCount(LogLevel::Error), 2);
}

class CircularBufferRefTest : public testing_support::TestWorld {};

TEST_F(CircularBufferRefTest, ReferencesCompareAsHandles) {
  CircularBuffer<engine::Ref<engine::GameObject>> b(2);
  engine::GameObject* go = engine::GameObject::Create("a");
  b.Add(go);
  EXPECT_TRUE(b.Contains(go));
  // One of the two slots is unused, and it must not count as a stored null.
  EXPECT_FALSE(b.Contains(nullptr));
  engine::Object::DestroyImmediate(go);
  // A destroyed object reads as missing, and two missing references are equal.
  EXPECT_TRUE(b.Contains(nullptr));
}

}  // namespace
