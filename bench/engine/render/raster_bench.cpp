// The rasterizer's cost on a phone-sized screen: one 20,000-triangle lit,
// textured sphere covering about a third of 1125 x 2436, beside clearing the
// same colour and depth buffers (the memory-bound floor), with 1, 2, 4 and 8
// threads. Counters: fps, the share of the screen covered, and for more than
// one thread the speed-up over one thread of the same run and that speed-up
// per thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/texture2d.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_threads.h"
#include "engine/render/screen.h"
#include "sphere_scene.h"

using namespace engine;

namespace {

using namespace sphere_scene;

double CoveredShare() {
  auto texels = RenderPipeline::screen()->texels();
  std::size_t covered = 0;
  for (const Color32& c : texels) covered += (c.r | c.g | c.b) != 0;
  return static_cast<double>(covered) / static_cast<double>(texels.size());
}

// Seconds per iteration of each benchmark at one thread, for the speed-ups.
std::map<std::string, double>& SingleThread() {
  static std::map<std::string, double> times;
  return times;
}

template <class Body>
void Measure(benchmark::State& state, const std::string& name, Body&& body) {
  const int threads = static_cast<int>(state.range(0));
  RenderThreads::set_threadCount(threads);
  body();  // warm up: buffers allocated, caches filled
  double seconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(1.0 / perFrame);
  if (threads == 1) SingleThread()[name] = perFrame;
  auto it = SingleThread().find(name);
  if (threads > 1 && it != SingleThread().end()) {
    double speedup = it->second / perFrame;
    state.counters["speedup"] = speedup;
    state.counters["speedup_per_thread"] = speedup / threads;
  }
}

void BM_ClearColorAndDepth(benchmark::State& state) {
  BuildScene();
  RenderTexture* screen = RenderPipeline::screen();
  Measure(state, "clear", [&] {
    RenderPipeline::Pass pass(screen, PixelRect{0, 0, screen->width(), screen->height()}, Mat4::Identity());
    pass.rasterizer().ClearColor(Color32(0, 0, 0, 255));
    pass.rasterizer().ClearDepth();
    pass.Finish();
    benchmark::DoNotOptimize(screen->texels().data());
  });
  World::Reset();
}
BENCHMARK(BM_ClearColorAndDepth)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LitTexturedSphere20kTriangles(benchmark::State& state) {
  Camera* cam = BuildScene();
  Measure(state, "sphere", [&] {
    cam->Render();
    benchmark::DoNotOptimize(RenderPipeline::screen()->texels().data());
  });
  state.counters["covered"] = CoveredShare();
  World::Reset();
}
BENCHMARK(BM_LitTexturedSphere20kTriangles)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
