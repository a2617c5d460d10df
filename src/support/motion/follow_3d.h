// Follow3D: keeps a 3D object under a UI element: after all updates of every
// frame the element's centre is projected to the screen through its canvas'
// camera, and the follower goes `distToCamera` along the ray from its own
// camera through that point.
#pragma once

#include <array>

#include "engine/core/behaviour.h"
#include "engine/core/math/vector.h"
#include "engine/core/transform.h"
#include "engine/data/fields.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

class Follow3D : public engine::Behaviour {
  ENGINE_COMPONENT(Follow3D)
  ENGINE_FIELDS(Follow3D, FIELD(toFollow), FIELD(toFollowCam), FIELD(toFollowUseMainCamera), FIELD(follower),
                FIELD(followerCam), FIELD(distToCamera))

 public:
  engine::Ref<engine::RectTransform> toFollow;
  // The camera of the element's canvas; none for an overlay canvas.
  engine::Ref<engine::Camera> toFollowCam;
  bool toFollowUseMainCamera = false;
  engine::Ref<engine::Transform> follower;
  engine::Ref<engine::Camera> followerCam;
  float distToCamera = 1.0f;
  std::array<engine::Vector3, 4> tempWorldCorners{};
  // No followerCam was given when the component was created: the main
  // camera stands in whenever the field is empty.
  bool useMainCamera = false;

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
};
