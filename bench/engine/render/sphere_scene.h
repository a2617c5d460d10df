// The benchmark scene of the rasterizer: a 20,000-triangle lit, textured
// sphere covering about a third of a 1125 x 2436 screen, a checker texture
// and a sun, seen by a perspective camera.
#pragma once

#include <cmath>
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
#include "engine/render/screen.h"

namespace sphere_scene {

using namespace engine;

constexpr int kRings = 101;     // latitude rows of vertices
constexpr int kSegments = 100;  // around: 2 * 100 * (101 - 1) = 20,000 triangles

inline Mesh* Sphere() {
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
inline Camera* BuildScene() {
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

}  // namespace sphere_scene
