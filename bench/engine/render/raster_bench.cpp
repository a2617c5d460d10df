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

using namespace engine;

namespace {

constexpr int kRings = 101;     // latitude rows of vertices
constexpr int kSegments = 100;  // around: 2 * 100 * (101 - 1) = 20,000 triangles

Mesh* Sphere() {
  Mesh* m = World::Get().CreateAsset<Mesh>("sphere");
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  std::vector<int> t;
  for (int r = 0; r <= kRings - 1; ++r) {
    float lat = Mathf::PI * (static_cast<float>(r) / (kRings - 1) - 0.5f);
    for (int s = 0; s <= kSegments; ++s) {
      float lon = 2.0f * Mathf::PI * static_cast<float>(s) / kSegments;
      v.emplace_back(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
      uv.emplace_back(static_cast<float>(s) / kSegments, static_cast<float>(r) / (kRings - 1));
    }
  }
  const int row = kSegments + 1;
  for (int r = 0; r < kRings - 1; ++r)
    for (int s = 0; s < kSegments; ++s) {
      int a = r * row + s, b = a + row;
      t.insert(t.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
  m->set_vertices(v);
  m->set_uv(uv);
  m->set_triangles(t);
  m->RecalculateNormals();
  return m;
}

// The scene: the sphere in front of a perspective camera, a checker
// texture, a sun.
Camera* BuildScene() {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  Screen::SetResolution(1125, 2436);
  Texture2D* tex = World::Get().CreateAsset<Texture2D>(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      tex->SetPixel(x, y, ((x / 16 + y / 16) % 2) ? Color(0.9f, 0.8f, 0.3f) : Color(0.2f, 0.4f, 0.9f));
  Material* material = World::Get().CreateAsset<Material>(Shader::Find("Standard"));
  material->set_mainTexture(tex);
  GameObject* go = GameObject::Create("Sphere");
  go->AddComponent<MeshFilter>()->set_sharedMesh(Sphere());
  go->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
  go->transform()->set_eulerAngles(Vector3(20, 30, 0));
  GameObject::Create("Sun")->AddComponent<Light>()->transform()->set_eulerAngles(Vector3(40, -20, 0));
  GameObject* camGo = GameObject::Create("Camera");
  camGo->transform()->set_position(Vector3(0, 0, -4.0f));
  Camera* cam = camGo->AddComponent<Camera>();
  cam->set_clearFlags(CameraClearFlags::SolidColor);
  cam->set_backgroundColor(Color::black());
  return cam;
}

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
