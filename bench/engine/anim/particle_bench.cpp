// Particle costs on a phone-sized screen (1125 x 2436), 8 render threads:
// 10,000 live particles simulated (gravity, rotation, colour and size over
// life), and simulated then drawn as sorted billboards, each beside a plain
// loop that moves 10,000 points under gravity in the same run. Counters: ms
// per frame and the ratio to the plain loop; the billboard build alone and an
// empty frame of the same screen show where the time goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/anim/particle_system_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_threads.h"
#include "engine/render/screen.h"

using namespace engine;

namespace {

constexpr int kParticles = 10000;
constexpr float kFrame = 1.0f / 60.0f;

double& PlainSeconds() {
  static double s = 0.0;
  return s;
}

template <class Body>
void Measure(benchmark::State& state, Body&& body, bool baseline = false) {
  body();
  double seconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = perFrame * 1000.0;
  if (baseline) PlainSeconds() = perFrame;
  else if (PlainSeconds() > 0.0) state.counters["x_plain_loop"] = perFrame / PlainSeconds();
}

void BM_PlainLoop10kPoints(benchmark::State& state) {
  std::vector<Vector3> pos(kParticles), vel(kParticles, Vector3(0.1f, 2.0f, 0.0f));
  for (int i = 0; i < kParticles; ++i) pos[i] = Vector3(static_cast<float>(i % 100) * 0.01f, 0.0f, 0.0f);
  const Vector3 g(0.0f, -9.81f, 0.0f);
  Measure(
      state,
      [&] {
        for (int i = 0; i < kParticles; ++i) {
          vel[i] += g * kFrame;
          pos[i] += vel[i] * kFrame;
        }
        benchmark::DoNotOptimize(pos.data());
      },
      true);
}

// 10,000 particles spread through the view of a camera 6 units away.
ParticleSystem* BuildSystem(bool draw, float size = 0.055f) {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  Screen::SetResolution(1125, 2436);
  RenderThreads::set_threadCount(8);
  GameObject* go = GameObject::Create("Sparks");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  ps->useAutoRandomSeed = false;
  ps->randomSeed = 1;
  ps->main.maxParticles = kParticles;
  ps->main.startLifetime = 1e6f;
  ps->main.startSpeed = MinMaxCurve(0.0f, 0.3f);
  ps->main.startSize = MinMaxCurve(size * 0.55f, size * 1.45f);
  ps->main.gravityModifier = 0.01f;
  ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
  ps->emission.rateOverTime = 0.0f;
  ps->shape.shapeType = ParticleSystemShapeType::Box;
  ps->shape.scale = Vector3(3.0f, 6.0f, 2.0f);
  ps->colorOverLifetime.enabled = true;
  ps->sizeOverLifetime.enabled = true;
  ps->rotationOverLifetime.enabled = true;
  ps->Emit(kParticles);
  ps->Play();
  if (draw) {
    go->AddComponent<ParticleSystemRenderer>();
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->set_tag("MainCamera");
    camGo->transform()->set_position(Vector3(0, 0, -6));
    Camera* cam = camGo->AddComponent<Camera>();
    cam->set_clearFlags(CameraClearFlags::SolidColor);
  }
  return ps;
}

void BM_Simulate10kParticles(benchmark::State& state) {
  BuildSystem(false);
  Measure(state, [] { World::Get().Frame(kFrame); });
}

void BM_SimulateAndDraw10kParticles(benchmark::State& state) {
  ParticleSystem* ps = BuildSystem(true);
  Measure(state, [] { World::Get().Frame(kFrame); });
  state.counters["live"] = ps->particleCount();
}

// The same with particles of about two pixels: the cost per particle
// without the filling.
void BM_SimulateAndDraw10kTinyParticles(benchmark::State& state) {
  BuildSystem(true, 0.005f);
  Measure(state, [] { World::Get().Frame(kFrame); });
}

// The billboards alone: sorted and built into one mesh, not drawn.
void BM_Build10kBillboards(benchmark::State& state) {
  ParticleSystem* ps = BuildSystem(true);
  World::Get().Frame(kFrame);
  auto* r = ps->gameObject()->GetComponent<ParticleSystemRenderer>();
  Measure(state, [r] {
    RenderGeometry g;
    benchmark::DoNotOptimize(r->GetRenderGeometry(g));
  });
}

// The same frame with the particles switched off: clearing and the camera pass.
void BM_EmptyFrame(benchmark::State& state) {
  ParticleSystem* ps = BuildSystem(true);
  ps->gameObject()->SetActive(false);
  Measure(state, [] { World::Get().Frame(kFrame); });
}

}  // namespace

BENCHMARK(BM_PlainLoop10kPoints)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Simulate10kParticles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulateAndDraw10kParticles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulateAndDraw10kTinyParticles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build10kBillboards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
