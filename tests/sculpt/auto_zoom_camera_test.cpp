// The field of view that frames a model: distance, clamping, a model behind
// or level with the camera, a root without renderers, and both bounds paths.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/mesh.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "sculpt/auto_zoom_camera.h"
#include "sculpt_meshes.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Each model is an empty root with one cube below it. The root stays at the origin, so the
// distance has to come from the renderer's bounds and not from the root's position.
class AutoZoomCameraTest : public testing_support::TestWorld {
 protected:
  engine::Camera* MakeCamera() {
    auto* cam = GameObject::Create("Camera")->AddComponent<engine::Camera>();
    // 42 lies inside the 15 to 60 clamp range and matches no expected value in the case table, so
    // a result of 42 shows that the camera's own setting was handed back.
    cam->set_fieldOfView(42.0f);
    return cam;
  }
  // A cube of `size` whose centre sits at z = `z` in front of the camera.
  engine::Transform* Model(float size, float z) {
    GameObject* root = GameObject::Create("Model");
    GameObject* part = GameObject::Create("Part");
    part->transform()->SetParent(root->transform(), false);
    part->transform()->set_position(Vector3(0, 0, z));
    part->AddComponent<engine::MeshFilter>()->set_sharedMesh(
        world().CreateAsset<engine::Mesh>(sculpt_test::CubeData(size)));
    part->AddComponent<engine::MeshRenderer>();
    return root->transform();
  }
};

TEST_F(AutoZoomCameraTest, FramesTheModelAtItsDistance) {
  engine::Camera* cam = MakeCamera();
  struct Case {
    const char* name;
    float size, z, fov;
  };
  // The unclamped value is 2 * atan(size / 2 / distance). Size 2 at distance 2 gives 2 * atan(0.5)
  // = 53.13 degrees; at distance 1 it would be 90, which is cut to 60. Size 0.5 read at distance 1
  // gives 2 * atan(0.25) = 28.07.
  const Case cases[] = {
      {"2 units at distance 2", 2.0f, 2.0f, 53.1301f},
      {"2 units at distance 1 clamps to the widest", 2.0f, 1.0f, 60.0f},
      {"a tiny model clamps to the narrowest", 0.01f, 5.0f, 15.0f},
      {"behind the camera reads as 1 unit away", 0.5f, -3.0f, 28.0725f},
      {"level with the camera reads as 1 unit away", 0.5f, 0.0f, 28.0725f},
  };
  for (const Case& c : cases) {
    for (bool fast : {true, false}) {
      engine::Transform* model = Model(c.size, c.z);
      engine::Bounds bounds;
      EXPECT_NEAR(AutoZoomCamera::GetFov(cam, model, fast, false, bounds, -1), c.fov, 1e-3f)
          << c.name << (fast ? " (fast)" : " (exact)");
      EXPECT_NEAR(bounds.size().x, c.size, 1e-4f) << c.name;
      GameObject::DestroyImmediate(model->gameObject());
    }
  }
}

TEST_F(AutoZoomCameraTest, MissingPiecesAndNoRenderers) {
  engine::Camera* cam = MakeCamera();
  // Starts with a non-empty box, so the zero size below proves that the call cleared it even
  // though there was no camera.
  engine::Bounds bounds(Vector3(1, 2, 3), Vector3(4));
  EXPECT_EQ(AutoZoomCamera::GetFov(nullptr, Model(1, 2), true, false, bounds, -1), 0.0f);
  EXPECT_EQ(bounds.size(), Vector3(0.0f));

  GameObject* empty = GameObject::Create("Empty");
  empty->transform()->set_position(Vector3(0, 0, 7));
  // Without renderers the field of view is left as it is, and the bounds collapse to the root's
  // position.
  EXPECT_EQ(AutoZoomCamera::GetFov(cam, empty->transform(), true, false, bounds, -1), 42.0f);
  EXPECT_EQ(bounds.center, Vector3(0, 0, 7));

  // An inactive part does not count.
  engine::Transform* hidden = Model(1, 2);
  hidden->GetChild(0)->gameObject()->SetActive(false);
  EXPECT_EQ(AutoZoomCamera::GetFov(cam, hidden, false, false, bounds, -1), 42.0f);
}

}  // namespace
