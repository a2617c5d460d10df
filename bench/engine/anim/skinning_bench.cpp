// 100 animated characters of 20 bones each, their animators updated (a
// 20-curve looping clip sampled and written to the bones) and their meshes
// skinned every frame, beside one pass copying the same vertices: the ratio
// of the two is the cost of animation and skinning over touching the data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

using namespace engine;

namespace {

// These sizes multiply out to 100 x 20 x 16 = 32,000 vertices, the count both benchmarks handle in
// each iteration and report as a counter.
constexpr int kCharacters = 100;
constexpr int kBones = 20;
constexpr int kRingVertices = 16;  // one ring of vertices per bone
constexpr float kFrame = 1.0f / 60.0f;

// Gives B0, B1 and so on. The clip's curve paths and the bone objects both take their names from
// here, so a curve's path spells out the same names as the chain of objects it is meant to move.
std::string BoneName(int b) {
  std::string name = std::to_string(b);
  name.insert(name.begin(), 'B');
  return name;
}

// A tube of rings around a chain of bones, each ring shared by two bones.
MeshData Tube() {
  // Ring b lies at height 0.1 * b, the height that the bone offsets in MakeCrowd add up to. The
  // two spacings and the bind poses below have to change together.
  MeshData m;
  m.name = "tube";
  for (int b = 0; b < kBones; ++b)
    for (int v = 0; v < kRingVertices; ++v) {
      // The angle stops one step short of a full turn (v = 15 gives 15/16 of it), so no vertex is
      // doubled at the seam; the index wrap below closes the ring.
      const float a = 6.2831853f * static_cast<float>(v) / kRingVertices;
      m.positions.emplace_back(0.1f * std::cos(a), 0.1f * static_cast<float>(b), 0.1f * std::sin(a));
      m.normals.emplace_back(std::cos(a), 0.0f, std::sin(a));
      BoneWeight w;
      // Each ring follows its own bone by 0.7 and the one before it by 0.3. Ring 0 has no earlier
      // bone, so both shares go to bone 0 and the weights still add up to 1.
      w.boneIndex = {b, b > 0 ? b - 1 : 0, 0, 0};
      w.weight = {0.7f, 0.3f, 0.0f, 0.0f};
      m.boneWeights.push_back(w);
    }
  m.subMeshes.emplace_back();
  // Stops one ring early because the triangles reach into ring b + 1. That makes 19 bands of 16
  // quads, or 1,824 indices.
  for (int b = 0; b + 1 < kBones; ++b)
    for (int v = 0; v < kRingVertices; ++v) {
      const uint32_t a = static_cast<uint32_t>(b * kRingVertices + v);
      // The next vertex around the same ring, where v = 15 wraps to 0. For b = 1 and v = 15, a is
      // 31 and c is 16.
      const uint32_t c = static_cast<uint32_t>(b * kRingVertices + (v + 1) % kRingVertices);
      m.subMeshes[0].insert(m.subMeshes[0].end(), {a, c, a + kRingVertices, c, c + kRingVertices, a + kRingVertices});
    }
  for (int b = 0; b < kBones; ++b) {
    glm::mat4 bind(1.0f);
    // The inverse of the bone's rest position, stored in the translation column: bone 5 rests at
    // height 0.5, so its bind pose moves down by 0.5 and the two cancel while the chain is
    // straight.
    bind[3] = glm::vec4(0.0f, -0.1f * static_cast<float>(b), 0.0f, 1.0f);
    m.bindPoses.push_back(bind);
  }
  return m;
}

// Plain pointers that delete nothing when the struct goes away. The benchmark resets the world
// only after its last use of them.
struct Crowd {
  std::vector<SkinnedMeshRenderer*> renderers;
  std::vector<Animator*> animators;
  Mesh* mesh = nullptr;
};

Crowd MakeCrowd() {
  World::Reset();
  Log::SetMinimumLevel(LogLevel::Error);
  World::Get().SetActiveScene(World::Get().CreateScene("bench"));
  Crowd crowd;
  // One mesh serves all 100 characters, as do the clip and the controller below.
  crowd.mesh = static_cast<Mesh*>(World::Get().AdoptAsset(std::make_unique<Mesh>(Tube())));
  // One clip bending every bone back and forth.
  auto clip = std::make_unique<AnimationClip>();
  clip->set_name("sway");
  clip->wrapMode = WrapMode::Loop;
  std::string path;
  // The path grows by one name a turn: B0, then B0/B1, then B0/B1/B2, following the nesting of the
  // bones under each root.
  for (int b = 0; b < kBones; ++b) {
    if (b) path += '/';
    path += BoneName(b);
    ClipCurve c{path, "localRotation", ClipInterpolation::Linear, {0, 0.5f, 1}, {}};
    // Three keys of four quaternion parts each, 12 values for the three times above. The last key
    // equals the first, so the loop restarts without a jump.
    for (float deg : {-10.0f, 10.0f, -10.0f}) {
      const Quaternion q = Quat::Euler(0, 0, deg);
      c.values.insert(c.values.end(), {q.x, q.y, q.z, q.w});
    }
    clip->curves.push_back(c);
  }
  auto* sway = static_cast<AnimationClip*>(World::Get().AdoptAsset(std::move(clip)));
  auto controller = std::make_unique<AnimatorController>();
  AnimatorControllerLayer layer;
  layer.states.resize(1);
  layer.states[0].name = "Sway";
  layer.states[0].clip = sway;
  controller->layers.push_back(layer);
  auto* ctrl = static_cast<AnimatorController*>(World::Get().AdoptAsset(std::move(controller)));
  for (int i = 0; i < kCharacters; ++i) {
    GameObject* root = GameObject::Create("character");
    // Ten characters to a row: i = 37 stands at x = 7, z = 3.
    root->transform()->set_position(Vector3(static_cast<float>(i % 10), 0.0f, static_cast<float>(i / 10)));
    std::vector<Transform*> bones;
    Transform* parent = root->transform();
    for (int b = 0; b < kBones; ++b) {
      GameObject* bone = GameObject::Create(BoneName(b));
      bone->transform()->SetParent(parent, false);
      // The offset is relative to the previous bone, so bone b ends up 0.1 * b above the root.
      bone->transform()->set_localPosition(Vector3(0.0f, b ? 0.1f : 0.0f, 0.0f));
      bones.push_back(bone->transform());
      parent = bone->transform();
    }
    auto* skin = root->AddComponent<SkinnedMeshRenderer>();
    skin->set_sharedMesh(crowd.mesh);
    skin->set_bones(bones);
    skin->set_updateWhenOffscreen(true);
    auto* animator = root->AddComponent<Animator>();
    animator->set_runtimeAnimatorController(ctrl);
    // Character i starts 0.01 * i seconds into the one-second clip, so the last one is at 0.99 and
    // no two share a pose.
    animator->Update(0.01f * static_cast<float>(i));  // out of step
    crowd.renderers.push_back(skin);
    crowd.animators.push_back(animator);
  }
  return crowd;
}

void BM_Animate100SkinnedCharacters(benchmark::State& state) {
  Crowd crowd = MakeCrowd();
  RenderGeometry geometry;
  for (auto _ : state) {
    // All animators run before any mesh is fetched, so the renderers work from this frame's bone
    // rotations.
    for (Animator* a : crowd.animators) a->Update(kFrame);
    for (SkinnedMeshRenderer* r : crowd.renderers) {
      r->GetRenderGeometry(geometry);
      benchmark::DoNotOptimize(geometry.mesh);
    }
  }
  state.counters["vertices"] = static_cast<double>(kCharacters * kBones * kRingVertices);
  World::Reset();
}
BENCHMARK(BM_Animate100SkinnedCharacters)->Unit(benchmark::kMicrosecond);

void BM_BaselineCopy100CharactersVertices(benchmark::State& state) {
  // The same vertices (positions and normals of 100 meshes) copied once.
  const MeshData source = Tube();
  // The declaration order matters: normals takes its size from positions, which is already built.
  // Each holds 320 x 100 elements, and character i fills the 320 that start at i * 320.
  std::vector<glm::vec3> positions(source.positions.size() * kCharacters), normals(positions.size());
  for (auto _ : state) {
    for (int i = 0; i < kCharacters; ++i) {
      std::copy(source.positions.begin(), source.positions.end(), positions.begin() + i * source.positions.size());
      std::copy(source.normals.begin(), source.normals.end(), normals.begin() + i * source.normals.size());
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(normals.data());
  }
  state.counters["vertices"] = static_cast<double>(positions.size());
}
BENCHMARK(BM_BaselineCopy100CharactersVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
