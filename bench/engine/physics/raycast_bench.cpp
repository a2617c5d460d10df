// 1,000 raycasts against a 20,000-triangle mesh collider, measured against
// the same rays tested by brute force against every triangle (the baseline).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/shape_math.h"

namespace {

using engine::Vector3;

constexpr int kGrid = 100;  // 100 x 100 quads: 20,000 triangles
constexpr int kRays = 1000;

// origins[r] and directions[r] together make ray r, so the two lists must keep the same length.
// The collider and the brute-force test work from the same mesh.
struct Scene {
  std::shared_ptr<engine::CollisionMesh> mesh;
  std::vector<Vector3> origins;
  std::vector<Vector3> directions;
};

// A bumpy 10 x 10 terrain at the origin and rays coming down on it at a slant.
Scene& TheScene() {
  // Built on the first call and never deleted, so both benchmarks share one scene and one set of
  // rays.
  static Scene* scene = [] {
    auto* s = new Scene();
    s->mesh = std::make_shared<engine::CollisionMesh>();
    for (int z = 0; z <= kGrid; ++z)
      for (int x = 0; x <= kGrid; ++x) {
        // Grid steps 0 to 100 become -5.0 to 5.0 in steps of 0.1.
        float fx = x * 0.1f - 5.0f, fz = z * 0.1f - 5.0f;
        s->mesh->vertices.push_back(Vector3(fx, 0.3f * std::sin(fx * 2.0f) * std::cos(fz * 3.0f), fz));
        s->mesh->uv.push_back(engine::Vector2(x / float(kGrid), z / float(kGrid)));
      }
    for (int z = 0; z < kGrid; ++z)
      for (int x = 0; x < kGrid; ++x) {
        // A row holds kGrid + 1 = 101 vertices, one more than its quads. For x = 2, z = 1: i =
        // 103, right = 104, up = 204, diag = 205.
        uint32_t i = static_cast<uint32_t>(z * (kGrid + 1) + x);
        uint32_t right = i + 1, up = i + kGrid + 1, diag = up + 1;
        // Clockwise seen from above, so the top is the front.
        s->mesh->triangles.insert(s->mesh->triangles.end(), {i, up, diag, i, diag, right});
      }
    // The fixed seed gives the same rays on each run, so timings can be compared.
    std::mt19937 random(12345);
    // From height 5 a tilt of 0.3 carries a ray 1.5 sideways by height 0. One starting at 4.5 can
    // therefore pass the terrain's edge at 5 and miss.
    std::uniform_real_distribution<float> spot(-4.5f, 4.5f), tilt(-0.3f, 0.3f);
    for (int r = 0; r < kRays; ++r) {
      s->origins.push_back(Vector3(spot(random), 5.0f, spot(random)));
      s->directions.push_back(engine::Vec3::Normalized(Vector3(tilt(random), -1.0f, tilt(random))));
    }
    engine::World& world = engine::World::Get();
    world.SetActiveScene(world.CreateScene("Bench"));
    engine::GameObject::Create("Terrain")->AddComponent<engine::MeshCollider>()->set_sharedMesh(s->mesh);
    return s;
  }();
  return *scene;
}

// The nearest front-facing triangle by testing them all.
bool BruteForce(const engine::CollisionMesh& mesh, const Vector3& origin, const Vector3& dir, float& nearest) {
  // Stays infinite on a miss, and lets a first hit at any distance count.
  nearest = std::numeric_limits<float>::infinity();
  bool found = false;
  // Testing i + 2 rather than subtracting from the unsigned size keeps an empty list from wrapping
  // around.
  for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    float t, u, v;
    if (engine::shape_math::RayTriangle(origin, dir, mesh.vertices[mesh.triangles[i]],
                                        mesh.vertices[mesh.triangles[i + 1]], mesh.vertices[mesh.triangles[i + 2]],
                                        nearest, true, 1.0f, t, u, v)) {
      // Nothing is compared here: this is the nearest hit only because the current nearest goes
      // into RayTriangle as a limit on t.
      nearest = t;
      found = true;
    }
  }
  return found;
}

// Both ways must agree before either is timed.
void CheckAgreement() {
  // The library may call a benchmark function several times, but the comparison runs once per
  // process, outside the timed loops.
  static bool checked = false;
  if (checked) return;
  checked = true;
  Scene& s = TheScene();
  for (int r = 0; r < kRays; ++r) {
    engine::RaycastHit hit;
    float nearest;
    bool a = engine::Physics::Raycast(s.origins[r], s.directions[r], hit);
    bool b = BruteForce(*s.mesh, s.origins[r], s.directions[r], nearest);
    // Distances are compared only when both found a hit, as nearest is infinite after a miss.
    if (a != b || (a && std::abs(hit.distance - nearest) > 1e-4f)) {
      std::fprintf(stderr, "raycast %d disagrees with the brute-force test\n", r);
      std::abort();
    }
  }
}

void BM_MeshColliderRaycasts(benchmark::State& state) {
  Scene& s = TheScene();
  CheckAgreement();
  for (auto _ : state) {
    int hits = 0;
    for (int r = 0; r < kRays; ++r) {
      engine::RaycastHit hit;
      hits += engine::Physics::Raycast(s.origins[r], s.directions[r], hit);
    }
    benchmark::DoNotOptimize(hits);
  }
  // Counting rays, not passes, makes the items per second of the two benchmarks directly
  // comparable.
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_MeshColliderRaycasts)->Unit(benchmark::kMillisecond);

void BM_BruteForceTriangles(benchmark::State& state) {
  Scene& s = TheScene();
  CheckAgreement();
  for (auto _ : state) {
    int hits = 0;
    for (int r = 0; r < kRays; ++r) {
      float nearest;
      hits += BruteForce(*s.mesh, s.origins[r], s.directions[r], nearest);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BM_BruteForceTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
