// A test world with a small screen and helpers that build cameras, meshes and
// materials, and read the screen back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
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
#include "testing/test_world.h"

namespace engine::testing_render {

class RenderTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Screen::SetResolution(64, 64);
    RenderSettings::set_ambientLight(Color(0.2f, 0.2f, 0.2f, 1.0f));
  }

  // An orthographic camera at z = -10 looking along +z whose view covers
  // the 64 x 64 screen one world unit per pixel: pixel (x, y) has its
  // centre at world (x - 31.5, y - 31.5).
  Camera* PixelCamera(const char* name = "Camera") {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(Vector3(0, 0, -10));
    Camera* cam = go->AddComponent<Camera>();
    cam->set_orthographic(true);
    cam->set_orthographicSize(32.0f);
    cam->set_clearFlags(CameraClearFlags::SolidColor);
    cam->set_backgroundColor(Color(0, 0, 0, 1));
    return cam;
  }

  // A quad from (x0, y0) to (x1, y1) at depth z, clockwise seen from -z.
  Mesh* Quad(float x0, float y0, float x1, float y1, float z = 0.0f, bool flip = false) {
    Mesh* m = world().CreateAsset<Mesh>("quad");
    m->set_vertices({{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}});
    m->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    std::vector<int> tris = flip ? std::vector<int>{0, 2, 1, 0, 3, 2} : std::vector<int>{0, 1, 2, 0, 2, 3};
    m->set_triangles(tris);
    m->RecalculateNormals();
    return m;
  }

  // A unit cube around the origin with outward faces, normals and uv.
  Mesh* Cube(float size = 1.0f) {
    Mesh* m = world().CreateAsset<Mesh>("cube");
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> t;
    const Vector3 axes[6][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    for (const auto& face : axes) {
      Vector3 n = face[0], r = face[1], u = face[2];
      int base = static_cast<int>(v.size());
      float h = size * 0.5f;
      v.push_back((n - r - u) * h);
      v.push_back((n - r + u) * h);
      v.push_back((n + r + u) * h);
      v.push_back((n + r - u) * h);
      uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
      t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->set_vertices(v);
    m->set_uv(uv);
    m->set_triangles(t);
    m->RecalculateNormals();
    return m;
  }

  Material* Unlit(const Color& c) {
    Material* m = world().CreateAsset<Material>(Shader::Find("Unlit/Color"));
    m->set_color(c);
    return m;
  }
  Material* Transparent(const Color& c) {
    Material* m = world().CreateAsset<Material>(Shader::Find("Unlit/Transparent"));
    m->set_color(c);
    return m;
  }

  MeshRenderer* Draw(Mesh* mesh, Material* material, const char* name = "Drawn") {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
    MeshRenderer* r = go->AddComponent<MeshRenderer>();
    r->set_sharedMaterial(material);
    return r;
  }

  static Color32 ScreenPixel(int x, int y) {
    RenderTexture* s = RenderPipeline::screen();
    return s->texels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->width()) + static_cast<std::size_t>(x)];
  }
  static std::vector<Color32> ScreenCopy() {
    auto t = RenderPipeline::screen()->texels();
    return {t.begin(), t.end()};
  }
};

}  // namespace engine::testing_render
