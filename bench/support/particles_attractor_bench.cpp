// The coin fly-in's cost: 1,000 particles pulled into a counter by the
// attractor, one frame per iteration, against moving the same particles
// toward the same point in a plain loop over an array. The attractor's run
// reports its time per frame as a ratio to the plain loop's ("vs_plain").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "support/effects/particles_attractor.h"

namespace {

constexpr int kParticles = 1000;
const engine::Vector3 kTarget{0.0f, 0.0f, 1000.0f};  // far: nothing arrives during the run

std::vector<engine::Particle> Burst() {
  std::vector<engine::Particle> list(kParticles);
  for (int i = 0; i < kParticles; ++i) {
    list[static_cast<std::size_t>(i)].position = engine::Vector3{static_cast<float>(i % 40), static_cast<float>(i / 40), 0.0f};
    list[static_cast<std::size_t>(i)].startLifetime = 1e6f;
    list[static_cast<std::size_t>(i)].remainingLifetime = 1e6f - 1.0f;
  }
  return list;
}

// The plain loop: the same pull (direction to the target times speed and
// frame time) over an array.
double PlainFrameSeconds() {
  std::vector<engine::Particle> list = Burst();
  const float dt = 1.0f / 60.0f;
  const int frames = 2000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f)
    for (engine::Particle& p : list) {
      const engine::Vector3 d = kTarget - p.position;
      const float len = std::sqrt(engine::Vec3::SqrMagnitude(d));
      p.position += d / len * (dt * 1.0f);
    }
  benchmark::DoNotOptimize(list.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void BM_PlainLoopMove1000(benchmark::State& state) {
  std::vector<engine::Particle> list = Burst();
  const float dt = 1.0f / 60.0f;
  for (auto _ : state) {
    for (engine::Particle& p : list) {
      const engine::Vector3 d = kTarget - p.position;
      const float len = std::sqrt(engine::Vec3::SqrMagnitude(d));
      p.position += d / len * (dt * 1.0f);
    }
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainLoopMove1000);

void BM_AttractorPull1000(benchmark::State& state) {
  engine::World::Reset();
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  engine::Time::UseSimulatedClock(1.0 / 60.0);
  engine::World::Get().SetActiveScene(engine::World::Get().CreateScene("bench"));
  auto* coins = engine::GameObject::Create("Coins");
  coins->SetActive(false);
  auto* emitter = coins->AddComponent<engine::ParticleSystem>();
  emitter->main.playOnAwake = false;
  emitter->main.maxParticles = kParticles;
  emitter->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  coins->SetActive(true);
  auto* counter = engine::GameObject::Create("Counter");
  counter->SetActive(false);
  auto* attractor = counter->AddComponent<Nivo::Effects::ParticlesAttractor>();
  attractor->emitter = emitter;
  attractor->attractorPosition = kTarget;
  counter->SetActive(true);
  const std::vector<engine::Particle> burst = Burst();
  emitter->SetParticles(burst, kParticles);
  engine::World::Get().Frame(1.0 / 60.0);  // one frame: the arrays are made, the frame time is set
  const double plain = PlainFrameSeconds();
  double spent = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    attractor->Update();
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
  if (state.iterations() > 0 && plain > 0.0) state.counters["vs_plain"] = spent / static_cast<double>(state.iterations()) / plain;
  engine::World::Reset();
}
BENCHMARK(BM_AttractorPull1000);

}  // namespace
