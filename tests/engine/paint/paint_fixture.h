// Shared helpers of the paint tests: a world with a paintable quad or cube
// (mesh, renderer with the paint shader, paint target) and texel reads.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/material.h"
#include "engine/data/mesh.h"
#include "engine/paint/paint_shader.h"
#include "engine/paint/paint_target.h"
#include "engine/paint/sphere_painter.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "testing/test_world.h"

namespace paint_tests {

using engine::Color32;
using engine::Vector2;
using engine::Vector3;

class PaintTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    engine::RegisterPaintShader();
  }

  // A square of side `size` in the z = 0 plane, centred on the origin,
  // facing -z, with texture coordinates 0..1 over it.
  engine::Mesh* QuadMesh(float size = 1.0f) {
    engine::Mesh* m = world().CreateAsset<engine::Mesh>("quad");
    const float h = size * 0.5f;
    m->set_vertices({{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}});
    m->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->set_triangles(std::vector<int>{0, 1, 2, 0, 2, 3});
    m->RecalculateNormals();
    return m;
  }

  // An object drawing `mesh` with the paint shader; the target is added by
  // the caller (after setting its textures) through AddTarget.
  engine::GameObject* Paintable(engine::Mesh* mesh, const char* name = "Item") {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->set_sharedMaterial(world().CreateAsset<engine::Material>(engine::Shader::Find(engine::kPaintShaderName)));
    return go;
  }

  // Adds a target with the given textures (a 64 x 64 colour texture when
  // none are given). The target activates when it is enabled.
  engine::PaintTarget* AddTarget(engine::GameObject* go, std::vector<engine::PaintTexture> textures = {}) {
    if (textures.empty()) {
      engine::PaintTexture t;
      t.width = t.height = 64;
      textures.push_back(t);
    }
    go->SetActive(false);
    auto* target = go->AddComponent<engine::PaintTarget>();
    target->paintTextures = std::move(textures);
    go->SetActive(true);
    return target;
  }

  static Color32 Texel(const engine::PaintTarget* target, int x, int y, int index = 0) {
    engine::Texture2D* t = target->GetPaintTexture(index);
    return t->texels()[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * t->width()];
  }
  static int PaintedCount(const engine::PaintTarget* target, int index = 0) {
    int n = 0;
    for (const Color32& c : target->GetPaintTexture(index)->texels()) n += c.a > 0;
    return n;
  }
};

}  // namespace paint_tests
