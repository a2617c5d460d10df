// Tween update costs, each beside a plain loop doing the same work by hand
// in the same run: 1,000 float tweens against 1,000 eased lerps, and 1,000
// transform moves against 1,000 hand-written position lerps.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/tween_transform.h"
#include "engine/anim/tweens.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

constexpr int kTweens = 1000;
constexpr float kFrame = 1.0f / 60.0f;

// Tween i drives values[i] towards 1 + i over one second and then back, without end, so no tween
// finishes during the measurement.
void BM_Update1kFloatTweens(benchmark::State& state) {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  std::vector<float> values(kTweens, 0.0f);
  for (int i = 0; i < kTweens; ++i)
    Tweens::To([&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 1.0f + i, 1.0f)
        .SetLoops(-1, LoopType::Yoyo);
  // One update before the timed loop keeps whatever the tweens do only on their first update out
  // of the result.
  Tweens::Update(kFrame, kFrame);
  for (auto _ : state) {
    Tweens::Update(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
  }
  // The getters and setters hold a reference to the local vector, so the tweens are cleared before
  // it goes out of scope.
  Tweens::Clear();
  World::Reset();
}
BENCHMARK(BM_Update1kFloatTweens);

void BM_Baseline1kEasedLerps(benchmark::State& state) {
  // The same values, the same yoyo and the same ease, by hand.
  std::vector<float> values(kTweens, 0.0f), starts(kTweens, 0.0f), ends(kTweens);
  for (int i = 0; i < kTweens; ++i) ends[i] = 1.0f + i;
  double time = 0.0;
  for (auto _ : state) {
    time += kFrame;
    for (int i = 0; i < kTweens; ++i) {
      // The whole part of the time is the loop number and the rest is the progress within it; odd
      // loops run backwards. At 1.25 s the loop is 1 and f goes from 0.25 to 0.75, which OutQuad
      // eases to 0.9375.
      double loop = std::floor(time);
      float f = static_cast<float>(time - loop);
      if (static_cast<long long>(loop) & 1) f = 1.0f - f;
      const float e = Eases::Evaluate(Ease::OutQuad, f);
      values[i] = starts[i] + (ends[i] - starts[i]) * e;
    }
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_Baseline1kEasedLerps);

void BM_Update1kTransformMoves(benchmark::State& state) {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  World::Get().SetActiveScene(World::Get().CreateScene("bench"));
  for (int i = 0; i < kTweens; ++i) {
    // Each tween gets a transform of its own, so 1,000 separate objects are written in an update,
    // as in the baseline below.
    Transform* t = GameObject::Create("t")->transform();
    Tweens::DOMove(t, Vector3(static_cast<float>(i), 1.0f, 2.0f), 1.0f).SetLoops(-1, LoopType::Yoyo);
  }
  Tweens::Update(kFrame, kFrame);
  for (auto _ : state) Tweens::Update(kFrame, kFrame);
  Tweens::Clear();
  World::Reset();
}
BENCHMARK(BM_Update1kTransformMoves);

void BM_Baseline1kTransformLerps(benchmark::State& state) {
  World::Reset();
  World::Get().SetActiveScene(World::Get().CreateScene("bench"));
  std::vector<Transform*> transforms;
  for (int i = 0; i < kTweens; ++i) transforms.push_back(GameObject::Create("t")->transform());
  // Time advances one frame per iteration and carries on across iterations, so the lerps sweep the
  // whole yoyo instead of repeating one value.
  double time = 0.0;
  for (auto _ : state) {
    time += kFrame;
    for (int i = 0; i < kTweens; ++i) {
      double loop = std::floor(time);
      float f = static_cast<float>(time - loop);
      if (static_cast<long long>(loop) & 1) f = 1.0f - f;
      const float e = Eases::Evaluate(Ease::OutQuad, f);
      // The moves start from the origin, so the lerp shrinks to the target times e: at e = 0.5,
      // transform 10 is put at (5, 0.5, 1).
      transforms[i]->set_position(Vector3(static_cast<float>(i), 1.0f, 2.0f) * e);
    }
  }
  World::Reset();
}
BENCHMARK(BM_Baseline1kTransformLerps);

}  // namespace
