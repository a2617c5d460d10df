// The cost of one paint stamp follows the texels it touches, not the size of
// the texture: the same stamp (about 740 texels) on a 512 x 512 target, the
// baseline, and on a 2048 x 2048 target with the radius cut to keep the
// texel count. Counter "x_baseline": time over the 512 stamp's (goal: at
// most 1.2); "texels": texels changed per stamp.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/paint/paint_shader.h"
#include "engine/paint/paint_target.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

using namespace engine;

namespace {

std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> seconds;
  return seconds;
}

PaintTarget* QuadTarget(int size) {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  RegisterPaintShader();
  Mesh* mesh = World::Get().CreateAsset<Mesh>("quad");
  mesh->set_vertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  mesh->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  mesh->set_triangles(std::vector<int>{0, 1, 2, 0, 2, 3});
  GameObject* go = GameObject::Create("Quad");
  go->SetActive(false);
  go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
  go->AddComponent<MeshRenderer>()->set_sharedMaterial(World::Get().CreateAsset<Material>(Shader::Find(kPaintShaderName)));
  auto* target = go->AddComponent<PaintTarget>();
  target->paintTextures[0].width = target->paintTextures[0].height = size;
  go->SetActive(true);
  target->GetTexelMap(0);  // built once, before the timing
  return target;
}

void Stamp(benchmark::State& state, int size, bool isBaseline) {
  PaintTarget* target = QuadTarget(size);
  PaintBrush brush;
  brush.radius = 0.03f * 512.0f / static_cast<float>(size);
  brush.opacity = 0.05f;
  const Vector3 centres[4] = {{0.3f, 0.3f, 0}, {0.7f, 0.3f, 0}, {0.7f, 0.7f, 0}, {0.3f, 0.7f, 0}};
  int i = 0, texels = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    texels = target->PaintSphere(brush, centres[i++ & 3], 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(texels);
  }
  const double each = seconds / static_cast<double>(state.iterations());
  if (isBaseline) Baselines()["stamp"] = each;
  if (auto it = Baselines().find("stamp"); !isBaseline && it != Baselines().end())
    state.counters["x_baseline"] = each / it->second;
  state.counters["texels"] = texels;
}

void BM_Stamp512(benchmark::State& state) { Stamp(state, 512, true); }
void BM_Stamp2048(benchmark::State& state) { Stamp(state, 2048, false); }

}  // namespace

BENCHMARK(BM_Stamp512);
BENCHMARK(BM_Stamp2048);
