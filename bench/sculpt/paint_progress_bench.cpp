// Paint progress measured on a 512 x 512 paint texture over a 10,000-vertex
// mesh, against a plain copy of the paint texture's texels (the baseline).
// Counter "x_baseline": time over the copy's (goal: at most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/data/texture2d.h"
#include "engine/paint/paint_shader.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "sculpt/paint_progression.h"

using namespace engine;

namespace {

// Average seconds per copy, handed from BM_CopyPaintTexture to BM_PaintProgress. It stays 0 when
// the copy benchmark has not run, and then no ratio is reported.
double copySeconds = 0.0;

Texture2D* Painted(int size) {
  auto* t = World::Get().CreateAsset<Texture2D>(size, size);
  std::vector<Color32> c(static_cast<std::size_t>(size) * size);
  // Every seventh texel is left unpainted with alpha 0, the others get 200. As 512 % 7 is 1, the
  // gaps shift by one column per row and form diagonals instead of columns.
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = Color32(255, 0, 0, static_cast<std::uint8_t>(i % 7 == 0 ? 0 : 200));
  t->SetPixels32(c);
  return t;
}

// Builds a fresh world holding a flat 100 x 100 vertex sheet: 10,000 vertices and 99 * 99 * 2 =
// 19,602 triangles. The component under test goes on last, when the mesh and material are in
// place.
PaintProgression* Model() {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  RegisterPaintShader();
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      v.emplace_back(x * 0.01f, y * 0.01f, 0.0f);
      // Dividing by 99, the last index, makes the UVs reach exactly 1 and so span the whole
      // texture.
      uv.emplace_back(x / 99.0f, y / 99.0f);
    }
  Mesh* mesh = World::Get().CreateAsset<Mesh>("sheet");
  mesh->set_vertices(v);
  mesh->set_uv(uv);
  std::vector<int> tris;
  for (int y = 0; y + 1 < 100; ++y)
    for (int x = 0; x + 1 < 100; ++x) {
      // Index of the cell's first corner; the next row starts 100 later. Cell 0 gives the
      // triangles 0, 100, 101 and 0, 101, 1.
      const int i = x + 100 * y;
      tris.insert(tris.end(), {i, i + 100, i + 101, i, i + 101, i + 1});
    }
  mesh->set_triangles(tris);
  GameObject* go = GameObject::Create("Sheet");
  go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
  auto* material = World::Get().CreateAsset<Material>(Shader::Find(kPaintShaderName));
  material->SetTexture("_Mask", Painted(512));
  material->SetTexture("_Paint", Painted(512));
  go->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
  return go->AddComponent<PaintProgression>();
}

void BM_CopyPaintTexture(benchmark::State& state) {
  World::Reset();
  Texture2D* paint = Painted(512);
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Allocating the copy is timed, but freeing it is not: the vector dies after the clock has
    // been read.
    std::vector<Color32> copy = paint->GetPixels32();
    benchmark::DoNotOptimize(copy.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  copySeconds = seconds / static_cast<double>(state.iterations());
}

void BM_PaintProgress(benchmark::State& state) {
  PaintProgression* progress = Model();
  progress->ComputeProgressSUPERMEGASLOW();  // the paintable set, made once
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(progress->ComputeProgressSUPERMEGASLOW());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (copySeconds > 0.0) state.counters["x_baseline"] = seconds / static_cast<double>(state.iterations()) / copySeconds;
}

}  // namespace

// Registered first because benchmarks run in registration order, and the progress benchmark
// divides by the time this one leaves behind.
BENCHMARK(BM_CopyPaintTexture);
BENCHMARK(BM_PaintProgress);
