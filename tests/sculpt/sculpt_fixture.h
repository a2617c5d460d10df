// A sculptable model for the sculpt and molding tests: a flat grid of
// vertices facing a main camera straight down the z axis. Like the game's
// items, the base mesh is the target shape and the blend shape at weight 100
// is the start (the lump): here it pulls every vertex toward the camera by a
// chosen amount. The target is baked at weight 1, so a vertex travels 0.99 of
// that amount. On the reference screen (1125 x 2436) VP space is the
// camera's NDC, so brush distances are easy to work out.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/mesh.h"
#include "engine/data/mesh_data.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "sculpt/sculptable_mesh.h"

namespace sculpt_test {

// A main camera at (0, 0, -5) looking along +z, on the reference screen.
inline engine::Camera* MakeMainCamera() {
  engine::Screen::SetResolution(1125, 2436);
  engine::GameObject* go = engine::GameObject::Create("Main Camera");
  go->set_tag("MainCamera");
  go->transform()->set_position(engine::Vector3(0.0f, 0.0f, -5.0f));
  engine::Camera* cam = go->AddComponent<engine::Camera>();
  cam->set_fieldOfView(60.0f);
  return cam;
}

// An n x n grid in the plane z = 0, `spacing` apart and centred on the
// origin, two triangles per cell facing the camera; the blend shape moves
// vertex i by (0, 0, -offsets[i]) (all `offset` when `offsets` is empty).
inline engine::MeshData GridData(int n, float spacing, float offset, const std::vector<float>& offsets = {}) {
  engine::MeshData m;
  m.name = "grid";
  m.subMeshes.resize(1);
  engine::BlendShapeFrame frame;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const std::size_t i = m.positions.size();
      m.positions.emplace_back((static_cast<float>(x) - 0.5f * static_cast<float>(n - 1)) * spacing,
                               (static_cast<float>(y) - 0.5f * static_cast<float>(n - 1)) * spacing, 0.0f);
      m.normals.emplace_back(0.0f, 0.0f, -1.0f);
      m.tangents.emplace_back(1.0f, 0.0f, 0.0f, 1.0f);
      m.uv0.emplace_back(static_cast<float>(x), static_cast<float>(y));
      frame.deltaVertices.emplace_back(0.0f, 0.0f, -(offsets.empty() ? offset : offsets[i]));
      frame.deltaNormals.emplace_back(0.0f, 1.0f, 0.0f);
    }
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      const auto at = [n](int xx, int yy) { return static_cast<std::uint32_t>(yy * n + xx); };
      m.subMeshes[0].insert(m.subMeshes[0].end(), {at(x, y), at(x, y + 1), at(x + 1, y + 1)});
      m.subMeshes[0].insert(m.subMeshes[0].end(), {at(x, y), at(x + 1, y + 1), at(x + 1, y)});
    }
  m.blendShapes.push_back(engine::BlendShape{"Shape", {frame}});
  return m;
}

struct SculptModel {
  engine::GameObject* go = nullptr;
  engine::SkinnedMeshRenderer* renderer = nullptr;
  engine::MeshCollider* collider = nullptr;
  SculptableMesh* sculptable = nullptr;
};

// The model on an object named `name`: a skinned renderer at blend weight
// `startWeight` showing `data`, a mesh collider and the sculptable mesh.
inline SculptModel MakeSculptModel(engine::MeshData data, float startWeight = 100.0f, const char* name = "Model") {
  SculptModel m;
  m.go = engine::GameObject::Create(name);
  engine::Mesh* mesh = engine::World::Get().CreateAsset<engine::Mesh>(std::move(data));
  m.renderer = m.go->AddComponent<engine::SkinnedMeshRenderer>();
  m.renderer->set_sharedMesh(mesh);
  if (mesh->blendShapeCount() > 0) m.renderer->SetBlendShapeWeight(0, startWeight);
  m.collider = m.go->AddComponent<engine::MeshCollider>();
  m.sculptable = m.go->AddComponent<SculptableMesh>();
  return m;
}

}  // namespace sculpt_test
