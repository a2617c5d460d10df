// Frame loop, routine and event costs, each beside a plain baseline measured
// in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

class Empty : public Behaviour {
  ENGINE_COMPONENT(Empty)

 public:
  void Update() override { benchmark::DoNotOptimize(this); }
};

constexpr int kBehaviours = 10000;

// A whole frame with 10,000 behaviours that take part in Update only, on the
// default fixed step (50 Hz against 60 frames a second): the LateUpdate and
// FixedUpdate phases should cost them nothing. Compare with the baseline.
void BM_FrameLoop10kBehaviours(benchmark::State& state) {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  for (int i = 0; i < kBehaviours; ++i) GameObject::Create("b")->AddComponent<Empty>();
  World::Get().Frame(1.0 / 60.0);
  World::Get().Frame(1.0 / 60.0);
  for (auto _ : state) World::Get().Frame(1.0 / 60.0);
  World::Reset();
}
BENCHMARK(BM_FrameLoop10kBehaviours);

void BM_Baseline10kVirtualCalls(benchmark::State& state) {
  // The same objects and one virtual Update each through a plain loop: what
  // the frame loop adds is the difference.
  World::Reset();
  for (int i = 0; i < kBehaviours; ++i) GameObject::Create("b")->AddComponent<Empty>();
  std::vector<Behaviour*> items = FindObjectsOfType<Behaviour>();
  for (auto _ : state)
    for (Behaviour* b : items) b->Update();
  World::Reset();
}
BENCHMARK(BM_Baseline10kVirtualCalls);

class Host : public Behaviour {
  ENGINE_COMPONENT(Host)
};

void BM_RoutineResume(benchmark::State& state) {
  World::Reset();
  Host* host = GameObject::Create("h")->AddComponent<Host>();
  long counter = 0;
  auto loop = [&]() -> Routine {
    for (;;) {
      ++counter;
      co_await NextFrame{};
    }
  };
  host->StartCoroutine(loop());
  for (auto _ : state) RoutineScheduler::ResumeAfterUpdate(), Time::AdvanceFrame(0.0);
  benchmark::DoNotOptimize(counter);
  World::Reset();
}
BENCHMARK(BM_RoutineResume);

__attribute__((noinline)) void PlainStep(long& counter) { ++counter; }

void BM_BaselineFunctionCall(benchmark::State& state) {
  long counter = 0;
  for (auto _ : state) {
    PlainStep(counter);
    Time::AdvanceFrame(0.0);
  }
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_BaselineFunctionCall);

class Listener : public Behaviour {
  ENGINE_COMPONENT(Listener)

 public:
  long heard = 0;
  void On(int v) { heard += v; }
};

void BM_EventRaise100Handlers(benchmark::State& state) {
  World::Reset();
  Event<int> e;
  std::vector<Listener*> listeners;
  for (int i = 0; i < 100; ++i) {
    auto* l = GameObject::Create("l")->AddComponent<Listener>();
    e.Add(l, &Listener::On);
    listeners.push_back(l);
  }
  for (auto _ : state) e.Raise(1);
  benchmark::DoNotOptimize(listeners.front()->heard);
  World::Reset();
}
BENCHMARK(BM_EventRaise100Handlers);

}  // namespace
