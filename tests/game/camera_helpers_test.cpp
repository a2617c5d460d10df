// A canvas kept on the main camera (overlay while there is none) and a
// camera that copies another's field of view.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/canvas_main_camera.h"
#include "game/copy_fov.h"
#include "testing/test_world.h"

namespace {

using engine::GameObject;
using engine::RenderMode;

class CameraHelpersTest : public testing_support::TestWorld {
 protected:
  // The near plane is a parameter because the canvas distance is derived from it when no distance
  // is set.
  engine::Camera* MainCamera(float nearPlane) {
    GameObject* go = GameObject::Create("Main Camera");
    go->set_tag("MainCamera");
    auto* cam = go->AddComponent<engine::Camera>();
    cam->set_nearClipPlane(nearPlane);
    return cam;
  }
};

TEST_F(CameraHelpersTest, CanvasFollowsTheMainCameraAndFallsBackToOverlay) {
  engine::Camera* first = MainCamera(0.3f);
  GameObject* go = GameObject::Create("Canvas");
  engine::RectTransform::Ensure(go);
  auto* canvas = go->AddComponent<engine::Canvas>();
  auto* follow = go->AddComponent<CanvasMainCamera>();
  ASSERT_EQ(follow->GetCanvas(), canvas);
  Step(1);
  EXPECT_EQ(canvas->renderMode(), RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->worldCamera(), first);
  // With planeDistance left unset, the canvas sits 0.01 beyond the near plane: 0.3 gives 0.31. On
  // the near plane itself it could be clipped.
  EXPECT_NEAR(canvas->planeDistance(), 0.31f, 1e-6f);

  // The camera is destroyed at once, so the next frame already has to find no main camera.
  GameObject::DestroyImmediate(first->gameObject());
  Step(1);
  EXPECT_EQ(canvas->renderMode(), RenderMode::ScreenSpaceOverlay);

  // An explicit distance wins over the derived one; from the second camera's near plane of 1.0 the
  // rule above would give 1.01.
  follow->planeDistance = 5.0f;
  engine::Camera* second = MainCamera(1.0f);
  Step(1);
  EXPECT_EQ(canvas->renderMode(), RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->worldCamera(), second);
  EXPECT_FLOAT_EQ(canvas->planeDistance(), 5.0f);
}

TEST_F(CameraHelpersTest, CopiesTheFieldOfViewEachFrame) {
  auto* source = GameObject::Create("Source")->AddComponent<engine::Camera>();
  auto* destination = GameObject::Create("Destination")->AddComponent<engine::Camera>();
  auto* copy = GameObject::Create("Copy")->AddComponent<CopyFov>();
  copy->source = source;
  copy->destination = destination;
  // The value changes after the wiring, so it can reach the destination only through the copy made
  // during the frame.
  source->set_fieldOfView(33.0f);
  Step(1);
  EXPECT_FLOAT_EQ(destination->fieldOfView(), 33.0f);
}

}  // namespace
