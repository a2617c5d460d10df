// Shared scene of the paint brush tests: a 200 x 200 screen, a main camera
// 3 units in front of the origin looking along +z, and a 2 x 2 paintable item
// facing it at z = 0 (mesh collider, paint shader, a 32 x 32 paint target).
// The camera draws nothing, to keep the tests quick.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/paint/paint_shader.h"
#include "engine/paint/paint_target.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"

namespace paint_brush_test {

struct PaintScene {
  engine::Camera* camera = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  engine::MeshCollider* collider = nullptr;
  engine::PaintTarget* target = nullptr;
};

inline PaintScene MakePaintScene() {
  PaintScene s;
  engine::RegisterPaintShader();
  engine::Screen::SetResolution(200, 200);
  engine::GameObject* cam = engine::GameObject::Create("Camera");
  cam->set_tag("MainCamera");
  cam->transform()->set_position(engine::Vector3(0, 0, -3));
  s.camera = cam->AddComponent<engine::Camera>();
  s.camera->set_fieldOfView(60.0f);
  // The tests look at textures, not the screen: the camera casts rays only.
  s.camera->set_cullingMask(0);

  engine::Mesh* mesh = engine::World::Get().CreateAsset<engine::Mesh>("quad");
  mesh->set_vertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  mesh->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  mesh->set_triangles(std::vector<int>{0, 1, 2, 0, 2, 3});
  mesh->RecalculateNormals();
  engine::GameObject* item = engine::GameObject::Create("Item");
  item->SetActive(false);
  item->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
  s.renderer = item->AddComponent<engine::MeshRenderer>();
  s.renderer->set_sharedMaterial(
      engine::World::Get().CreateAsset<engine::Material>(engine::Shader::Find(engine::kPaintShaderName)));
  s.collider = item->AddComponent<engine::MeshCollider>();
  s.collider->set_sharedMesh(mesh);
  s.target = item->AddComponent<engine::PaintTarget>();
  s.target->paintTextures[0].width = s.target->paintTextures[0].height = 32;
  item->SetActive(true);
  return s;
}

}  // namespace paint_brush_test
