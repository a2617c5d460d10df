#include "support/motion/follow_3d.h"

#include "engine/core/math/ray.h"
#include "engine/ui/rect_transform_utility.h"

void Follow3D::Awake() { useMainCamera = !followerCam; }

void Follow3D::OnEnable() {
  // A camera given after the component was added (the gift popup sets one
  // right after adding it) is kept: the main camera only fills an empty field.
  if (useMainCamera && !followerCam) followerCam = engine::Camera::main();
  if (toFollowUseMainCamera) toFollowCam = engine::Camera::main();
}

void Follow3D::LateUpdate() {
  if (useMainCamera && !followerCam) followerCam = engine::Camera::main();
  engine::RectTransform* element = toFollow.get();
  engine::Transform* target = follower.get();
  engine::Camera* camera = followerCam.get();
  if (!element || !target || !camera) return;
  tempWorldCorners = element->GetWorldCorners();
  const engine::Vector3 centre = (tempWorldCorners[0] + tempWorldCorners[2]) * 0.5f;
  // Without a camera (an overlay canvas) world positions are screen pixels.
  const engine::Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(toFollowCam.get(), centre);
  target->set_position(camera->ScreenPointToRay(engine::Vector3(screen.x, screen.y, 0.0f)).GetPoint(distToCamera));
}
