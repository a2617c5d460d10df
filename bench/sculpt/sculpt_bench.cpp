// Costs of the sculpt utilities against plain baselines in the same run:
// projecting 10,000 points into VP space with the matrix made once, beside
// the bare matrix-vector products (the floor) and the camera's own per-point
// conversion; cutting a 20,000-triangle sphere through its middle, beside
// copying the same mesh data; and one sculpt stroke (one frame of brush
// contact, collider refit included) on a 20,000-vertex sculptable mesh,
// beside one pass over its vertex array (read, lerp, write). Counter
// "x_baseline": time over the baseline's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math/mathf.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/mesh_data.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "sculpt/mesh_plane_splitter.h"
#include "sculpt/sculptable_mesh.h"
#include "sculpt/vp_space.h"

using namespace engine;

namespace {

constexpr int kPoints = 10000;
constexpr int kRings = 101;     // latitude rows of vertices
constexpr int kSegments = 100;  // 2 * 100 * (101 - 1) = 20,000 triangles

std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> seconds;
  return seconds;
}

// Times `body` per iteration; records it as `baseline`, or compares it.
template <class Body>
void Measure(benchmark::State& state, const std::string& baseline, bool isBaseline, Body&& body) {
  body();
  double seconds = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double each = seconds / static_cast<double>(state.iterations());
  if (isBaseline) Baselines()[baseline] = each;
  if (auto it = Baselines().find(baseline); !isBaseline && it != Baselines().end())
    state.counters["x_baseline"] = each / it->second;
}

Camera* SetUpCamera() {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  Screen::SetResolution(1080, 1920);
  GameObject* go = GameObject::Create("Main Camera");
  go->set_tag("MainCamera");
  go->transform()->SetPositionAndRotation(Vector3(0, 1, -5), Quat::Euler(10, 0, 0));
  return go->AddComponent<Camera>();
}

std::vector<Vector3> Points() {
  std::vector<Vector3> out;
  out.reserve(kPoints);
  for (int i = 0; i < kPoints; ++i)
    out.emplace_back(std::sin(i * 0.37f), std::cos(i * 0.11f), std::sin(i * 0.05f) * 0.5f);
  return out;
}

void BM_ProjectFloor(benchmark::State& state) {
  Camera* cam = SetUpCamera();
  const Matrix4x4 m = VPSpace::ComputeWorldToVPMatrix(cam);
  const std::vector<Vector3> points = Points();
  Measure(state, "project", true, [&] {
    Vector4 sum(0.0f);
    for (const Vector3& p : points) sum += m * Vector4(p, 1.0f);
    benchmark::DoNotOptimize(sum);
  });
  World::Reset();
}
BENCHMARK(BM_ProjectFloor)->Unit(benchmark::kMicrosecond);

void BM_FastToViewport(benchmark::State& state) {
  Camera* cam = SetUpCamera();
  const std::vector<Vector3> points = Points();
  Measure(state, "project", false, [&] {
    const Matrix4x4 vp = VPSpace::ComputeWorldToVPMatrix(cam);
    Vector2 sum(0.0f);
    for (const Vector3& p : points) sum += VPSpace::FastToViewport(p, vp);
    benchmark::DoNotOptimize(sum);
  });
  World::Reset();
}
BENCHMARK(BM_FastToViewport)->Unit(benchmark::kMicrosecond);

void BM_CameraWorldToViewportPerPoint(benchmark::State& state) {
  Camera* cam = SetUpCamera();
  const std::vector<Vector3> points = Points();
  Measure(state, "project", false, [&] {
    Vector3 sum(0.0f);
    for (const Vector3& p : points) sum += cam->WorldToViewportPoint(p);
    benchmark::DoNotOptimize(sum);
  });
  World::Reset();
}
BENCHMARK(BM_CameraWorldToViewportPerPoint)->Unit(benchmark::kMicrosecond);

MeshData Sphere(int rings = kRings, int segments = kSegments) {
  MeshData m;
  m.name = "sphere";
  for (int r = 0; r < rings; ++r) {
    const float lat = Mathf::PI * (static_cast<float>(r) / (rings - 1) - 0.5f);
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2.0f * Mathf::PI * static_cast<float>(s) / segments;
      const glm::vec3 p(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
      m.positions.push_back(p);
      m.normals.push_back(p);
      m.colors.emplace_back(p * 0.5f + 0.5f, 1.0f);
      m.uv0.emplace_back(static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1));
    }
  }
  m.subMeshes.resize(1);
  const uint32_t row = static_cast<uint32_t>(segments) + 1;
  for (uint32_t r = 0; r + 1 < static_cast<uint32_t>(rings); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = r * row + s, b = a + row;
      m.subMeshes[0].insert(m.subMeshes[0].end(), {a, a + 1, b, b, a + 1, b + 1});
    }
  return m;
}

void BM_CopyMeshData(benchmark::State& state) {
  const MeshData sphere = Sphere();
  Measure(state, "split", true, [&] {
    MeshData copy = sphere;
    benchmark::DoNotOptimize(copy.positions.data());
  });
}
BENCHMARK(BM_CopyMeshData)->Unit(benchmark::kMicrosecond);

void BM_SplitSphere20kTriangles(benchmark::State& state) {
  const MeshData sphere = Sphere();
  Measure(state, "split", false, [&] {
    MeshPlaneSplitter::Result parts;
    std::string problem;
    MeshPlaneSplitter::Split(sphere, Vector3(0.2f, 1.0f, 0.1f), Vector3(0.0f, 0.1f, 0.0f), parts, problem);
    benchmark::DoNotOptimize(parts.upper.positions.data());
  });
}
BENCHMARK(BM_SplitSphere20kTriangles)->Unit(benchmark::kMicrosecond);

// A 20,000-vertex ball (200 rings of 100 vertices) whose blend shape at 100
// swells it: the start of a sculptable mesh, with a mesh collider.
SculptableMesh* SculptableBall() {
  SetUpCamera();
  MeshData ball = Sphere(200, 99);
  engine::BlendShapeFrame frame;
  for (const glm::vec3& p : ball.positions) {
    frame.deltaVertices.push_back(p * 0.3f);
    frame.deltaNormals.emplace_back(0.0f);
  }
  ball.blendShapes.push_back(engine::BlendShape{"Lump", {frame}});
  GameObject* go = GameObject::Create("Ball");
  go->transform()->set_position(Vector3(0.0f, 1.0f, 0.0f));
  auto* renderer = go->AddComponent<engine::SkinnedMeshRenderer>();
  renderer->set_sharedMesh(World::Get().CreateAsset<engine::Mesh>(std::move(ball)));
  renderer->SetBlendShapeWeight(0, 100.0f);
  go->AddComponent<engine::MeshCollider>();
  auto* sculptable = go->AddComponent<SculptableMesh>();
  sculptable->Prepare();
  return sculptable;
}

void BM_VertexPassFloor(benchmark::State& state) {
  SculptableMesh* mesh = SculptableBall();
  std::vector<Vector3> start = mesh->GetVertices(), offsets(start.size(), Vector3(0.0f, 0.01f, 0.0f));
  std::vector<Vector3> shown(start.size());
  std::vector<float> weights(start.size(), 0.25f);
  Measure(state, "stroke", true, [&] {
    for (std::size_t i = 0; i < start.size(); ++i) shown[i] = start[i] + offsets[i] * weights[i];
    benchmark::DoNotOptimize(shown.data());
  });
  World::Reset();
}
BENCHMARK(BM_VertexPassFloor)->Unit(benchmark::kMicrosecond);

void BM_SculptStroke20kVertices(benchmark::State& state) {
  SculptableMesh* mesh = SculptableBall();
  // The default brush (0.05 VP units) on the ball's middle, weak enough
  // that every stroke still changes weights.
  Measure(state, "stroke", false, [&] {
    benchmark::DoNotOptimize(mesh->ModifyMesh(Vector3(0.0f, 1.0f, -1.3f), 0.05f, 1e-6f, true));
  });
  World::Reset();
}
BENCHMARK(BM_SculptStroke20kVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
